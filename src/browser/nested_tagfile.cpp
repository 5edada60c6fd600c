#include "browser/nested_tagfile.h"

#include "browser/browser_screen.h"
#include "browser/message_line.h"
#include "browser/window_layout.h"
#include "config/config_folder.h"
#include "files/files.h"
#include "os/paths.h"
#include "os/stack_room.h"
#include "toolkit/console.h"

namespace {

constexpr long kStackMargin = 4096;

// Whether one more level fits the stack budget: the room left must hold the
// average level seen so far plus a margin. A tagfile that names itself is so
// stopped by the budget, long before the real stack runs out.
bool RoomForAnotherLevel(const Run& run) {
  const long free_room = FreeStackRoom(run.Stack);
  const long used = run.StackBase - free_room;
  const long per_level = run.NestingDepth > 0 ? used / run.NestingDepth : used;
  return free_room >= per_level + kStackMargin;
}

}  // namespace

std::string NestedTagfileName(const Run& run, std::string_view line) {
  const std::size_t open = line.find('[');
  if (open == std::string_view::npos) return {};
  const std::string_view rest = line.substr(open + 1);
  const std::size_t close = rest.find(']');
  if (close == std::string_view::npos) return {};
  const std::string name = InConfigFolder(run.Names, rest.substr(0, close));
  return FileExists(ResolvePath(name)) ? name : std::string();
}

void NestingBranch(Run& run, BrowserState& state, const NestedLevel& nested_level) {
  state.NestedName = NestedTagfileName(run, (*state.List)[state.Current - 1]);
  if (state.NestedName.empty()) {
    ShowError(run, state, "Can't find this tagfile");
  } else if (!RoomForAnotherLevel(run)) {
    ShowError(run, state, "Too many nested tagfiles");
  } else {
    // The nested level draws over this one; what it leaves, a longer frame
    // or rows below this one's, goes with the copy put back.
    const SavedScreen outer_screen = SaveScreen(run.Console);
    const int outer_shadow = run.ShadowHeight;
    // Only one list exists at a time: the nested level takes its own block.
    state.List.reset();
    {
      // Without its list this level cannot be drawn again meanwhile.
      RelayoutScope no_relayout(run.Console, {});
      nested_level(run, state.NestedName, state.MessagePath);
    }
    TakeListBlock(state);
    const bool loaded = LoadTagfile(state, state.TagfilePath, ListRulesOf(run), run.Console.Backend);
    // The terminal changed size meanwhile: the copy no longer fits.
    if (!run.DoneFlag) {
      if (RestoreScreen(run.Console, outer_screen)) {
        run.ShadowHeight = outer_shadow;
      } else {
        LayOutAgain(run, state);
      }
    }
    // The list holds what could be read; the line says why it is short.
    if (!run.DoneFlag && !loaded) ShowError(run, state, "KELMO: Not enough memory");
  }
  if (!run.DoneFlag) {
    DrawFrame(run, state);
    DrawRows(run, state);
  }
  // The inner level is over; this one browses on.
  state.Outcome = Outcome::Browsing;
}
