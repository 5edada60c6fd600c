// The line a tagline goes out as: "... ", the mark, the tagline, the mark.
// The message gets it at its end; kelmo --print writes it on standard output.
#pragma once

#include <cstddef>
#include <string>

#include "base/charset.h"
#include "browser/run.h"
#include "browser/tagline_list.h"

// A line written into the message holds at most this many characters: the
// tagline line and each line of the signature.
inline constexpr std::size_t kMessageLineCharacters = 255;

// The tagline line in the set `to`: "... ", MarkSign, the tagline without the
// blanks around it (with a full stop after it when its last character is one
// of ClosingDotNeeded's), MarkSign again; no line end, and at most 255
// characters, as a line in a message holds.
std::string TaglineLine(const Run& run, Tagline tagline, Charset to);
