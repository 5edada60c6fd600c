// Deleting or mending one tagline of a tagfile, only where the file is as the
// list read it: same size, modification and change time, device and inode
// (FileStamp), and the tagline's line holding the bytes it held. Anything
// else means that someone (an editor, another kelmo) changed the file since
// the list was read, and then nothing is changed: the caller reads the list
// again instead of removing a line that may now be another one.
//
// The change happens under the tagfile's lock, the one new taglines are
// stored under (tagfile_store.h), so two kelmo changing one file take turns
// and the second finds the file changed. Every byte but the changed ones
// stays: line ends, long lines, what follows a byte 26. The file is
// rewritten through ReplaceFile (file_replacement.h), which keeps its
// attributes, owner, group and mode and gives up when the file changed
// during the copy; a file with other hard links, or one whose folder takes no
// new file, is written in place under the same lock instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "files/file_replacement.h"
#include "files/files.h"
#include "store/tagfile_rewrite.h"
#include "store/tagfile_store.h"

class ReadWatch;

// The bytes [From, To) of a file.
struct ByteRange {
  std::int64_t From = 0, To = 0;
};

// A tagfile as a list read it: its stamp then, and where each tagline read
// from it lies, in the list's order. Of a fortune file, also the bytes each
// tagline's entry takes with a separator, which a delete removes.
struct TaglinePlaces {
  FileStamp ReadAs;
  std::vector<LinePlace> Lines;
  std::vector<ByteRange> Entries;  // empty for a file of lines
};

// One change of a tagline's line: the line as it was read (`Line`, whose
// first bytes are `Shown`, the tagline's text in the list), and the bytes
// that go and the bytes that take their place.
struct LineChange {
  LinePlace Line;
  std::string_view Shown;
  TagfileSplice Splice;
};

// The change that deletes a line: the line with its line end. A last line
// without one leaves the line end before it, which ends the line before.
LineChange DeletingLine(const LinePlace& line, std::string_view shown);
// The change that deletes a fortune file's entry of one line: the bytes
// `entry`, checked by the line they hold.
LineChange DeletingEntry(const LinePlace& line, std::string_view shown, const ByteRange& entry);
// The change that gives a line a new text; its line end stays.
LineChange ReplacingLine(const LinePlace& line, std::string_view shown, std::string_view text);

enum class LineChanged { Done, FileChanged };

// Makes `change` in the tagfile `name` if it is still as `read_as` says and
// the line still holds what it held. A missing file, or one another file has
// taken the name of, is FileChanged. A read-only tagfile and a lock not had
// within `lock_wait` are error 5, a failed read 100, a failed write 101.
LineChanged ChangeTaglineLine(std::string_view name, const FileStamp& read_as, const LineChange& change,
                              std::string_view operation, ReadWatch* watch = nullptr,
                              std::chrono::milliseconds lock_wait = kStoreLockWait);
