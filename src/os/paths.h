// File names as settings and tagfiles write them, mapped onto this file system.
#pragma once

#include <string>
#include <string_view>

// The path to open for `name`: '\' becomes '/'; when the name does not exist
// as written, each component is matched without regard to ASCII case in its
// directory, the first match in sorted order winning. A name that matches
// nothing comes back as written (with '/'), so opening it reports "not found".
std::string ResolvePath(std::string_view name);

// What ends a folder in a path as the system takes it, and in a name as
// settings and tagfiles write it.
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr std::string_view kNameSeparators = "\\:/";

// Length of the folder part of `path`: everything up to and including its
// last separator (0 when there is none).
std::size_t FolderPartLength(std::string_view path, std::string_view separators = kPathSeparators);

// Makes each missing folder on the way to `path` (not `path` itself), 0700,
// as kelmo's own folders are. 0, or the errno of the failure with `failed`
// set to the folder that could not be made.
int MakeFoldersOf(const std::string& path, std::string& failed);
