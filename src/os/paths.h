// File names as settings and tagfiles write them, mapped onto this file system.
#pragma once

#include <string>
#include <string_view>

// The path to open for `name`: '\' becomes '/'; when the name does not exist
// as written, each component is matched without regard to ASCII case in its
// directory, the first match in sorted order winning. A name that matches
// nothing comes back as written (with '/'), so opening it reports "not found".
std::string ResolvePath(std::string_view name);

// Length of the directory part of `path`: everything up to and including the
// last '\', ':' or '/' (0 when there is none).
std::size_t DirectoryPartLength(std::string_view path);

// `c` with an ASCII capital made small; every other byte as it is. Names on
// disk are matched without regard to ASCII case only (names and wildcards alike).
char LowerAscii(char c);
