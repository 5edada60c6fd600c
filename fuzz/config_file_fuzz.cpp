// kelmo.cfg: ParseConfigLine on any line, and ReadConfigFile on any file,
// against the line rules written out plainly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config_file.h"
#include "config/config_table.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "text_model.h"

namespace {

struct ModelSetting {
  std::string Key, Written;
};

// Blanks around the line go; then an empty line or one starting with '#' is
// nothing. The key runs to the first blank, the value is what follows the
// first '=' with blanks around it removed (empty without '='); the key is
// upper-cased, the value kept as written.
ModelSetting ModelParse(std::string_view raw) {
  const std::string line = ModelTrimBlanks(raw);
  if (line.empty() || line[0] == '#') return {};
  ModelSetting setting;
  setting.Key = ModelUpper(line.substr(0, line.find(' ')));
  if (std::size_t equals = line.find('='); equals != std::string::npos)
    setting.Written = ModelTrimBlanks(std::string_view(line).substr(equals + 1));
  return setting;
}

// The settings upper-cased, in their fixed order, which decides what an
// abbreviated key reaches.
std::vector<std::pair<std::string, std::string>> ModelDefaults() {
  std::vector<std::pair<std::string, std::string>> settings;
  for (const BuiltInSetting& setting : kBuiltInSettings)
    settings.emplace_back(ModelUpper(setting.Name), ModelUpper(setting.Default));
  return settings;
}

void CheckOneLine(std::string_view raw) {
  const ShortString<255> line(raw);
  const ConfigLine parsed = ParseConfigLine(line);
  const ModelSetting model = ModelParse(line.View());
  FUZZ_CHECK(parsed.Key == model.Key, "key [%s], expected [%s]", parsed.Key.Str().c_str(), model.Key.c_str());
  FUZZ_CHECK(parsed.Written == model.Written, "value [%s], expected [%s]", parsed.Written.Str().c_str(),
             model.Written.c_str());
}

void CheckWholeFile(std::string_view file) {
  FuzzFolder::Enter();
  WriteFileBytes("kelmo.cfg", file);

  auto model = ModelDefaults();
  for (const std::string& line : ModelLines(file)) {
    const ModelSetting setting = ModelParse(line);
    if (setting.Key.empty()) continue;
    for (auto& [name, value] : model) {
      if (name.starts_with(setting.Key)) {
        value = ModelUpper(setting.Written);
        break;
      }
    }
  }

  ConfigTable table;
  RegisterBuiltInSettings(table);
  ReadConfigFile(table, "kelmo.cfg");
  for (const auto& [name, value] : model) {
    const ShortString<255> got = GetSetting(table, ShortString<255>(name));
    FUZZ_CHECK(got == value, "%s is [%s], expected [%s]", name.c_str(), got.Str().c_str(), value.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  CheckOneLine(whole.substr(0, whole.find('\r')));
  FuzzBytes in(data, size);
  CheckWholeFile(GrowText(in));
  return 0;
}
