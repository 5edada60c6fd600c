#include "browser/adopt_tagline.h"

#include <optional>
#include <string>
#include <vector>

#include "browser/dialogs.h"
#include "browser/message_line.h"
#include "browser/quoted_taglines.h"
#include "browser/same_tagline.h"
#include "files/files.h"
#include "store/tagline_text.h"
#include "text/charset_text.h"
#include "text/look_alikes.h"

namespace {

// The text in the tagfile's typing set, as if typed: a character that set
// lacks becomes its look-alike, else '?'.
std::string InTypingSet(std::string_view text, Charset from, Charset to) {
  if (from == to) return std::string(text);
  std::string typed;
  for (std::size_t pos = 0; pos < text.size();) {
    const TextCharacter character = CharacterAt(text, pos, from);
    if (const std::optional<Utf8Encoded> bytes = EncodeCharacter(character.CodePoint, to)) {
      typed += bytes->View();
    } else if (const std::string_view plain = PlainLookAlike(character.CodePoint); !plain.empty()) {
      typed += plain;
    } else {
      typed += '?';
    }
    pos += character.Length;
  }
  return typed;
}

// A quoted tagline as the dialog would hold it, and the message line it is on.
struct Offer {
  std::string Text;
  int Line = 0;
};

}  // namespace

void AdoptTagline(Run& run, BrowserState& state) {
  // A message that went away meanwhile quotes nothing any more.
  std::vector<Offer> fresh;
  if (!state.MessagePath.empty() && FileExists(state.MessagePath)) {
    const QuotedTaglines quoted = ReadQuotedTaglines(state.MessagePath, CharsetRuleOf(run), run.Console.Backend);
    for (const QuotedTaglines::Found& found : quoted.Taglines) {
      std::string typed = InTypingSet(found.Text, quoted.Set, state.TypingCharset);
      // No longer than a tagline: the dialog never lets one grow past its slot.
      typed.resize(CharactersPrefix(typed, kMaxTaglineCharacters, state.TypingCharset));
      // What F10 would not store again is not offered.
      if (FindSameTagline(state, typed) == 0) fresh.push_back({std::move(typed), found.Line});
    }
  }
  if (fresh.empty()) {
    ShowMessageLine(run, state, "No tagline to adopt");
    return;
  }
  // The one before the last offered, else the last: by line, so that the
  // round goes on whatever the list has gained or lost meanwhile.
  const Offer* offered = &fresh.back();
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
    if (state.AdoptedLine == 0 || it->Line < state.AdoptedLine) {
      offered = &*it;
      break;
    }
  }
  state.AdoptedLine = offered->Line;
  state.NewLine = std::string_view(offered->Text);
  NewTaglineDialog(run, state, state.TagfilePath);
}
