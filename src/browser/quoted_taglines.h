// Tagline lines that a message quotes: someone's "... *tagline*" at the end of
// the mail or article being answered, in the reply as "> ... *tagline*".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "text/charset_detection.h"

class ReadWatch;

// The tagline that `line` (in `set`) quotes, or nothing when it quotes none.
// A quoted tagline line is one or more quote marks ('>' or '|', blanks before
// and between them allowed), then "... " and the text. A mark around the text
// (one character, not a letter, digit or blank, the same at both ends) is no
// part of it, nor are the blanks around it. A text that is empty or begins
// with "..." (which a tagfile reads as a nested tagfile) is none either.
std::optional<std::string> QuotedTagline(std::string_view line, Charset set);

struct QuotedTaglines {
  struct Found {
    int Line = 0;      // 1-based line number in the message
    std::string Text;  // in Set
  };
  std::vector<Found> Taglines;  // in the message's order
  Charset Set = Charset::Cp437;
};

// Every tagline the message file quotes, and the message's set, decided by
// `rule` on the whole message as for any text file. The file is only read.
QuotedTaglines ReadQuotedTaglines(std::string_view message_path, const CharsetRule& rule, ReadWatch* watch = nullptr);
