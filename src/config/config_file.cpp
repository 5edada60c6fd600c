#include "config/config_file.h"

#include "files/files.h"
#include "text/strings.h"

ConfigLine ParseConfigLine(const ShortString<255>& line) {
  ConfigLine result;
  ShortString<255> text = line;
  TrimBoth(text);  // blanks only: a tab is an ordinary character of a setting line
  if (text.empty() || text[0] == '#') return result;

  // The key ends at the first blank, so "Taglines=fun.txt" is one long key
  // that matches nothing: the format needs a blank before the '='.
  std::string_view whole = text.View();
  result.Key = whole.substr(0, whole.find(' '));
  if (std::size_t equals = whole.find('='); equals != std::string_view::npos) {
    result.Written = whole.substr(equals + 1);
    TrimBoth(result.Written);
  }
  MakeUpperAscii(result.Key);
  return result;
}

CharsetDetector ReadConfigFile(ConfigTable& table, std::string_view path) {
  CharsetDetector detector;
  TextFileReader file(path, "ReadConfigFile", nullptr, &detector);
  while (!file.AtEnd()) {
    // A setting line keeps its first 255 bytes.
    ConfigLine setting = ParseConfigLine(file.ReadLine());
    // Given as written: the table keeps it beside its upper-cased value.
    if (!setting.Key.empty()) SetSettingByPrefix(table, setting.Key, setting.Written);
  }
  return detector;
}
