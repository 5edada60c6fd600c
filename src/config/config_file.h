#pragma once

#include <string_view>

#include "config/config_table.h"
#include "text/charset_detection.h"

// A setting line: its key upper-cased, its value as written (the table keeps
// that beside the upper-cased value it compares).
struct ConfigLine {
  ShortString<255> Key;  // empty for a line to ignore
  ShortString<255> Written;
};

ConfigLine ParseConfigLine(const ShortString<255>& line);
// Applies every setting line of the file at `path`, opened as it is given; a
// missing file ends the run (error 2). A line keeps its first 255 bytes.
// Gives what the file's bytes say of its character set.
CharsetDetector ReadConfigFile(ConfigTable& table, std::string_view path);
