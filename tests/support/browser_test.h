// For the browser's tests: a scratch folder to hold tagfiles, a run on a
// scripted console with the built-in settings, and a stand-in for the tagging
// layer that runs levels the way it does, keeping the tagline instead of
// writing it to a message.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browse_tagfile.h"
#include "config/settings.h"
#include "support/run_settings.h"
#include "support/scratch_folder.h"
#include "support/scripted_backend.h"
#include "support/taglines.h"

// The number of TaglineList blocks still to refuse: the browser test binary
// replaces the allocator's no-throw form so that "not enough memory" can be
// shown on purpose. Zero outside the tests that set it.
extern std::atomic<int> refused_list_blocks;

// A tagfile of the given lines, CR LF after each.
inline void WriteTagfile(const std::filesystem::path& name, const std::vector<std::string>& lines) {
  WriteBytes(name, TagfileBytes(lines));
}

// The tagging layer's part around the browser: a fresh state per level, the
// depth one higher while it runs, DoneFlag set by the level that got a
// tagline. Nested levels come back here through the same function.
class StandInTagging {
 public:
  void Level(Run& run, std::string_view tagfile, std::string_view message) {
    ++run.NestingDepth;
    Deepest = std::max<int>(Deepest, run.NestingDepth);
    BrowserState state;
    SetTagfile(state, tagfile);
    state.MessagePath = message;
    const TaglineText tagline = BrowseTagfile(run, state, Nested).Text;
    if (!run.DoneFlag && !tagline.empty()) {
      Written.push_back(tagline.Str());
      run.DoneFlag = true;
    }
    --run.NestingDepth;
  }

  NestedLevel Nested = [this](Run& run, std::string_view tagfile, std::string_view message) {
    Level(run, tagfile, message);
  };
  std::vector<std::string> Written;  // the tagline each writing level got
  int Deepest = 0;
};

class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest() : run_(backend_) { UseBuiltInSettings(run_); }

  void Set(std::string_view key, std::string_view value) { SetSetting(run_, key, value); }
  void PressScan(std::uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) backend_.PressScan(scan);
  }

  // The first tagging level for `tagfile`, with the stack budget starting
  // here as the program's entry starts it; the tagline it got, or empty.
  std::string TagLevel(std::string_view tagfile) {
    run_.Stack = MarkStack();
    run_.StackBase = FreeStackRoom(run_.Stack);
    tagging_.Level(run_, tagfile, "MSG.TMP");
    return tagging_.Written.empty() ? std::string() : tagging_.Written.back();
  }

  // BrowseTagfile on `state` at the first level, for tests that look at the
  // state afterwards.
  std::string Browse(BrowserState& state, std::string_view tagfile) {
    run_.Stack = MarkStack();
    run_.StackBase = FreeStackRoom(run_.Stack);
    SetTagfile(state, tagfile);
    run_.NestingDepth = 1;
    const std::string result = BrowseTagfile(run_, state, tagging_.Nested).Text.Str();
    run_.NestingDepth = 0;
    return result;
  }

  const ::Screen& Shown() const { return run_.Console.Screen; }

  ScratchFolder folder_;
  ScriptedBackend backend_;
  ::Run run_;
  StandInTagging tagging_;
};
