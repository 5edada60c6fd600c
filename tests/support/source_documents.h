// The documents of the source tree, read back, for the tests that hold
// README.md, doc/kelmo.1 and examples/ to the tables they describe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of a file of the source tree, `name` relative to its top, without
// their line ends (LF or CR LF: the example config is written as DOS editors
// write it); a file that cannot be read fails the test and gives no lines.
std::vector<std::string> SourceLines(std::string_view name);

// The rows of the Markdown table whose header row is `header`, each as its
// cells with blanks and backquotes trimmed; a missing table fails the test.
std::vector<std::vector<std::string>> MarkdownTable(const std::vector<std::string>& lines, std::string_view header);

// The words of a man page line ".B word" or ".BR word ", " word ...": the
// quoted separators and commas dropped.
std::vector<std::string> FontRequestWords(std::string_view line);

// `text` without the blanks and backquotes around it.
std::string Trim(std::string_view text, std::string_view unwanted = " `");
