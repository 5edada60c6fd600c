#include "config/settings.h"

#include <algorithm>
#include <limits>

#include "text/strings.h"

namespace {

consteval bool EveryBuiltInSettingCanBeSet() {
  for (std::size_t i = 0; i < std::size(kBuiltInSettings); ++i)
    if (ShortestKeyLength(kBuiltInSettings, i) == 0) return false;
  return true;
}
// A setting whose whole name begins an earlier one could never be set from
// kelmo.cfg.
static_assert(EveryBuiltInSettingCanBeSet(), "a built-in setting that no key reaches");

// The setting as a whole number, or nothing when it is none. StrToNumber
// says 0 both for a zero and for what is no 32-bit number, and a run of
// decimal digits too long for 32 bits is a number still, beyond every bound.
std::optional<long long> WholeNumber(std::string_view text) {
  if (const std::int32_t number = StrToNumber(text); number != 0) return number;
  std::size_t i = std::min(text.find_first_not_of(' '), text.size());
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '$') ++i;  // a hexadecimal zero
  const std::string_view digits = text.substr(i);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (digits.find_first_not_of('0') == std::string_view::npos) return 0;
  return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

std::uint8_t ColorOf(const ConfigTable& table, std::string_view key) {
  return static_cast<std::uint8_t>(StrToNumber(GetSetting(table, key).View()) & 0xFF);
}

CharsetChoice CharsetChoiceOf(std::string_view stored_value) {
  if (stored_value == "CP437") return CharsetChoice::Cp437;
  if (stored_value == "UTF-8") return CharsetChoice::Utf8;
  return CharsetChoice::Auto;
}

}  // namespace

void RegisterBuiltInSettings(ConfigTable& table) {
  ClearSettings(table);
  for (const BuiltInSetting& setting : kBuiltInSettings) AddSetting(table, setting.Name, setting.Default);
}

Settings ParseSettings(const ConfigTable& table) {
  Settings parsed;
  parsed.Taglines = GetWrittenSetting(table, kTaglines);
  parsed.MarkSign = GetSetting(table, kMarkSign);
  parsed.Shuffle = GetSetting(table, kShuffle).View() == "YES";
  parsed.ShuffleFiles = GetWrittenSetting(table, kShuffleFiles);
  parsed.ColorText = ColorOf(table, kColorText);
  parsed.ColorFrame = ColorOf(table, kColorFrame);
  parsed.ColorMarker = ColorOf(table, kColorMarker);
  parsed.ColorInput = ColorOf(table, kColorInput);
  parsed.ColorBackground = ColorOf(table, kColorBackground);
  parsed.ColorShadow = ColorOf(table, kColorShadow);
  parsed.ColorError = ColorOf(table, kColorError);
  const ShortString<255> screenlines = GetSetting(table, kScreenlines);
  parsed.ScreenlinesAuto = screenlines.View() == "AUTO";
  parsed.Screenlines = parsed.ScreenlinesAuto ? 0 : StrToNumber(screenlines.View());
  parsed.ClosingDotNeeded = GetSetting(table, kClosingDotNeeded);
  parsed.Signature = GetWrittenSetting(table, kSignature);
  parsed.Charset = CharsetChoiceOf(GetSetting(table, kCharset).View());
  parsed.NoRepeat = StrToNumber(GetSetting(table, kNoRepeat).View());
  parsed.MaxTaglines = WholeNumber(GetSetting(table, kMaxTaglines).View());
  parsed.ShuffleWeight =
      GetSetting(table, kShuffleWeight).View() == "TAGLINE" ? ShuffleWeight::Tagline : ShuffleWeight::File;
  return parsed;
}
