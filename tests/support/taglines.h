// Tagfiles for tests: numbered taglines, and the bytes of a tagfile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "Tagline 1" .. "Tagline n" (another stem instead of "Tagline ").
std::vector<std::string> NumberedTaglines(int n, std::string_view stem = "Tagline ");

// The lines with CR LF after each, as a tagfile holds them.
std::string TagfileBytes(const std::vector<std::string>& lines);
