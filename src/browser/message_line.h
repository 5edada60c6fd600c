// The message line: one line of text over the marked row of the list, in
// ColorError, until the next key. Its texts are written into the program, so
// one that does not fit the row is refused when kelmo is compiled instead of
// being cut on the screen.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/key_pair.h"
#include "browser/browser_state.h"
#include "browser/run.h"

// Never defined: a text too long for its line calls it while compiling, which
// no constant expression may, so the program does not compile.
void TextLongerThanItsLine();

// A text of at most `Width` characters, fixed when compiling.
template <std::size_t Width>
class LineText {
 public:
  consteval LineText(const char* text) : text_(text) {  // NOLINT: implicit, so a literal is one
    if (text_.size() > Width) TextLongerThanItsLine();
  }
  constexpr std::string_view View() const { return text_; }

 private:
  std::string_view text_;
};

using MessageText = LineText<kListWidth>;
// An error is shown as ">>> " + message + " <<<".
using ErrorText = LineText<kListWidth - 8>;

// Shows `text` centred on the marked row (half the free cells, rounded down,
// on its left), waits for a key and drops it, then draws the rows again. On
// an empty list there is no row to mark: the frame is drawn one row taller
// for the message meanwhile, and what the taller frame covered comes back.
void ShowMessageLine(Run& run, const BrowserState& state, MessageText text);

// The message line as a question: the key that answers it.
KeyPair AskOnMessageLine(Run& run, const BrowserState& state, MessageText question);

// The message line with ">>> " + message + " <<<".
void ShowError(Run& run, const BrowserState& state, ErrorText message);
