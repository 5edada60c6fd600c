#include "browser/adopt_tagline.h"

#include <optional>
#include <string>
#include <vector>

#include "browser/dialogs.h"
#include "browser/message_line.h"
#include "browser/quoted_taglines.h"
#include "browser/recent_taglines.h"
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

// Whether the list holds the tagline already, compared as remembered taglines
// are: in one set, without the blanks around it.
bool InTheList(const BrowserState& state, const std::string& remembered) {
  for (int i = 1; i <= state.Count; ++i)
    if (RememberedText((*state.List)[i - 1], state.ListCharset) == remembered) return true;
  return false;
}

}  // namespace

void AdoptTagline(Run& run, BrowserState& state) {
  // A message that went away meanwhile quotes nothing any more.
  std::vector<QuotedTaglines::Found> fresh;
  Charset set = Charset::Cp437;
  if (!state.MessagePath.empty() && FileExists(state.MessagePath)) {
    QuotedTaglines quoted = ReadQuotedTaglines(state.MessagePath, CharsetRuleOf(run), run.Console.Backend);
    set = quoted.Set;
    for (QuotedTaglines::Found& found : quoted.Taglines)
      if (!InTheList(state, RememberedText(found.Text, set))) fresh.push_back(std::move(found));
  }
  if (fresh.empty()) {
    ShowMessageLine(run, state, "No tagline to adopt");
    return;
  }
  // The one before the last offered, else the last: by line, so that the
  // round goes on whatever the list has gained or lost meanwhile.
  const QuotedTaglines::Found* offered = &fresh.back();
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
    if (state.AdoptedLine == 0 || it->Line < state.AdoptedLine) {
      offered = &*it;
      break;
    }
  }
  state.AdoptedLine = offered->Line;
  const std::string typed = InTypingSet(offered->Text, set, state.TypingCharset);
  // No longer than a tagline: the dialog never lets one grow past its slot.
  state.NewLine =
      std::string_view(typed).substr(0, CharactersPrefix(typed, kMaxTaglineCharacters, state.TypingCharset));
  NewTaglineDialog(run, state, state.TagfilePath);
}
