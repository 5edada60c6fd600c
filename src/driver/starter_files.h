// kelmo --init: a starter kelmo.cfg and tagfile.txt, written only where no
// file of that name is, so that nothing of the user's is ever replaced.
#pragma once

#include <string>
#include <string_view>

// The tagfile --init writes beside the config: the name the starter config
// gives Taglines.
inline constexpr std::string_view kStarterTagfileName = "tagfile.txt";

// Writes `text` to a new file at `path`, creating the folders on its way
// (0700, as the user's own). False when something is at `path` already; it
// is left as it is. A failure ends the run with RunError at "operation
// (path)" and leaves no part of the file behind.
bool WriteNewFile(const std::string& path, std::string_view text, std::string_view operation);

// The lines --init prints for the config at `config_path` and the tagfile
// beside it, given which of them were written.
std::string InitReport(const std::string& config_path, bool config_written, const std::string& tagfile_path,
                       bool tagfile_written);
