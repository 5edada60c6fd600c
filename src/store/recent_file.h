// The file that keeps the taglines written lately from one run to the next:
// a first line that says what the file is, then one tagline per line, the
// oldest first. Each byte below 32, byte 127 and '\' is written as \xHH, so
// that no tagline can end its line early or be read back as another.
//
// The file is the user's alone (folder 0700, file 0600) and is replaced
// whole, so that two runs at once may each miss the other's tagline but
// never leave a damaged file. A file that is damaged, too large or of
// another kind is read as empty and replaced by the next write.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most taglines the file keeps, and the longest tagline it takes.
inline constexpr std::size_t kMaxRecentTaglines = 1000;
inline constexpr std::size_t kMaxRecentTaglineBytes = 1024;

// $XDG_STATE_HOME/kelmo/recent, with ~/.local/state standing in when the
// variable is unset, empty or relative; empty when there is no such place
// (then a home that is not an existing folder counts as none). Null stands
// for an unset variable.
std::string RecentFilePlace(const char* xdg_state_home, const char* home);

// The file's content for `taglines`, and its taglines read back; nothing
// when `bytes` is not such a file.
std::string FormatRecent(const std::vector<std::string>& taglines);
std::optional<std::vector<std::string>> ParseRecent(std::string_view bytes);

// The taglines in the file at `path`, oldest first; empty when the file is
// missing, unreadable, not a regular file, or not one of these files.
std::vector<std::string> ReadRecentFile(const std::string& path);

// Replaces the file at `path` by one of the last kMaxRecentTaglines of
// `taglines` (longer ones left out), making the folders that are missing
// on the way with mode 0700. False, and the old file as it was, when that
// could not be done; it is never reported otherwise.
bool WriteRecentFile(const std::string& path, const std::vector<std::string>& taglines);
