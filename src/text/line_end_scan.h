// A text's first line end, its line-end style, found in the blocks the text
// is read in: the one scanner behind the text reader, the appender, the store
// and the character-set decision, so that all of them agree on every file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Byte 26 (Ctrl-Z) ends the text of a file; CR and LF end its lines.
inline constexpr char kEndOfText = 26;
inline constexpr bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

enum class LineEnd { CrLf, Lf, Cr };

// Fed a text's bytes in order, in blocks of any size. CR LF, LF and a lone CR
// each end a line; a CR that ends a block is decided by the next block's
// first byte; byte 26 ends the text, and nothing after it is looked at.
class LineEndScan {
 public:
  // How many bytes of `block` are text: all of them, or those before its
  // first byte 26; none once the text has ended.
  std::size_t Feed(std::string_view block);
  // A byte 26 has ended the text.
  bool Ended() const { return ended_; }
  // Nothing fed from now on can change Found().
  bool Done() const { return found_.has_value() || ended_; }
  // The first line end of the text fed so far, none when it holds none. A CR
  // that is the last byte of the text fed is a lone CR, as it is at the end
  // of a file.
  std::optional<LineEnd> Found() const;

 private:
  std::optional<LineEnd> found_;
  bool cr_last_ = false;  // the text fed so far ends with the first line end's CR
  bool ended_ = false;
};
