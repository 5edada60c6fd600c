// Storing a new tagline into its tagfile without losing anything: not a line
// another kelmo or an editor added since the list was loaded, not a byte of a
// long or blank line, nothing after a byte 26, not the file's links, owner,
// group or mode.
//
// The tagfile is locked on its own descriptor (an open-file-description lock,
// which NFS honours too) before it is read, and stays locked until the new
// content is in place, so two kelmo storing at once both keep their line. The
// new line goes into the file as it is on disk at that moment: before its
// first byte 26, or at its end, after a line end of its own where the last
// line has none. At the end (no byte 26) the line is appended to the file
// itself with one O_APPEND write, so that the file is never replaced: an
// editor holding it open, its ACL, attributes, owner, group, mode and links
// stay. Before a byte 26 the file is rewritten through ReplaceFile
// (file_replacement.h), which gives up when the file changed during its copy;
// where that could not keep owner or group, where the file has other hard
// links, or where its folder takes no new file, the bytes from the insertion
// point on are written into the file itself, under the same lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "files/files.h"
#include "store/tagline_text.h"
#include "text/line_end_scan.h"

class ReadWatch;

// The longest a store waits for another's lock before it gives up.
inline constexpr std::chrono::milliseconds kStoreLockWait{10'000};

// Adds the last of `taglines` to the tagfile `name` as a line of its own. A
// missing tagfile is made of all of `taglines`, each with CR LF. A read-only
// tagfile, a lock not had within `lock_wait`, and a symlink in a
// world-writable sticky folder that belongs neither to the user nor to the
// folder's owner, a rewrite that found the file changed during its copy three
// times, and an extended attribute a rewrite could not copy are error 5, and
// nothing is written. The tagline holds no
// byte 10, 13 or 26: each would end the text or a line when read back.
// While the store waits for the lock, `watch` may end the run.
// A fortune file (`fortune`) keeps its shape: the tagline goes in as an
// entry of its own (see InsertionScan::InsertedBytes).
void StoreNewTagline(std::string_view name, std::span<const TaglineText> taglines, std::string_view operation,
                     ReadWatch* watch = nullptr, std::chrono::milliseconds lock_wait = kStoreLockWait,
                     bool fortune = false);

// Where a new tagline goes into a tagfile, learnt from the file's bytes fed
// in order, one block after another.
class InsertionScan {
 public:
  void Feed(std::string_view block);
  // True once a byte 26 was seen: the bytes after it change nothing.
  bool Done() const { return line_ends_.Ended(); }
  // The offset of the first byte 26, or the length of the file.
  std::int64_t Offset() const { return offset_; }
  // The bytes that go in at Offset(): a line end for a last line without
  // one, the tagline and its line end, both in the tagfile's own style (its
  // first line end; CR LF for a file that has none).
  // In a fortune file the tagline is an entry of its own: after a last
  // separator line, the tagline and then that separator again; otherwise the
  // file's last separator ("%" in a file without one) and then the tagline.
  std::string InsertedBytes(std::string_view tagline, bool fortune = false) const;

 private:
  std::int64_t offset_ = 0;
  char last_ = 0;  // the last byte before Offset()
  LineEndScan line_ends_;
  // The line being fed, as far as a separator ("%" or "%%") goes: its first
  // bytes and whether it has more.
  std::string line_;
  bool line_longer_ = false;
  bool cr_before_ = false;           // the last byte fed was a CR
  std::string last_line_separator_;  // the last non-empty line, when it is a separator
  std::string last_separator_;       // the last separator line
  void EndLine();
};
