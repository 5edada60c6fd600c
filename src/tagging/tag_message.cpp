#include "tagging/tag_message.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "config/config_folder.h"
#include "config/config_table.h"
#include "config/run.h"
#include "config/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "tagging/tagged_check.h"
#include "toolkit/strings.h"

namespace {

// Keeps NestingDepth right on every way out of a level, a RunError included.
struct NestingLevel {
  explicit NestingLevel(Run& run) : run_(run) { ++run_.NestingDepth; }
  ~NestingLevel() { --run_.NestingDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  Run& run_;
};

// Both names as the file layer opens them.
bool IsSameFile(std::string_view a, std::string_view b) {
  std::error_code not_comparable;
  return std::filesystem::equivalent(ResolvePath(a), ResolvePath(b), not_comparable);
}

// The signature's lines, read whole before the message is opened: a read
// that is stopped (a signal, ESC during a huge file) then leaves the message
// as it was.
std::vector<ShortString<255>> ReadSignature(Run& run, const ShortString<80>& message_path) {
  std::vector<ShortString<255>> lines;
  ShortString<80> signature = std::string_view(InConfigFolder(run, GetSetting(run.Config, kSignature).View()));
  // A signature that is named but missing is simply no signature.
  if (signature.empty() || !FileExists(signature.View())) return lines;
  // The message as its own signature would never finish copying: every line
  // read comes back further on, longer by its line end, until the disk is
  // full. It is left out like a missing signature.
  if (IsSameFile(signature.View(), message_path.View())) return lines;
  TextFileReader file(signature.View(), "TagMessage", run.Console.Backend);
  while (!file.AtEnd()) lines.push_back(file.ReadLine());
  return lines;
}

// Signature and tagline line go to the end of the message; the tagline line
// gets no line end, which is what marks the message as tagged. Kept out of
// TagMessage's frame: every nested level holds that frame while it browses,
// and the nesting limit counts the stack each level takes.
[[gnu::noinline]] void AppendTagline(Run& run, const ShortString<80>& message_path, ShortString<80> tagline) {
  const std::vector<ShortString<255>> signature = ReadSignature(run, message_path);

  ShortString<80> mark = GetSetting(run.Config, kMarkSign);
  TrimBoth(tagline);
  // Compared as stored, upper-cased: a lower-case final letter never matches.
  ShortString<255> closing_dot_needed = GetSetting(run.Config, kClosingDotNeeded);
  if (!tagline.empty() && closing_dot_needed.View().find(tagline[tagline.size() - 1]) != std::string_view::npos) {
    tagline.Append('.');  // falls off again when the tagline already has 80 characters
  }

  ShortString<255> line("... ");
  line.Append(mark.View());
  line.Append(tagline.View());
  line.Append(mark.View());

  // A signal that would end kelmo waits until the message is whole and closed.
  SignalHold whole_append;
  TextFileAppender message(message_path.View(), "TagMessage");
  for (const ShortString<255>& signature_line : signature) message.WriteLine(signature_line.View());
  message.Write(line.View());
  message.Close();
  run.DoneFlag = true;
}

}  // namespace

bool HasTmpExtension(std::string_view message_path) {
  // '/' separates as well as '\' and ':', or no message in a Linux folder
  // could ever be tagged.
  std::string_view name = message_path.substr(DirectoryPartLength(message_path));
  std::size_t dot = name.find('.');
  return dot != std::string_view::npos && name.substr(dot, 4) == ".TMP";
}

void TagMessage(Run& run, const ShortString<80>& tagfile_name, const ShortString<80>& message_path,
                const BrowseStep& browse) {
  NestingLevel level(run);
  BrowserState state;
  state.TagfileName = tagfile_name;
  state.MessagePath = message_path;

  if (!run.TagAnyName && !HasTmpExtension(state.MessagePath.View())) return;
  if (IsMessageTagged(state.MessagePath, run.Console.Backend)) return;

  NestedLevel nested = [&browse](Run& nested_run, const ShortString<80>& tagfile, const ShortString<80>& message) {
    TagMessage(nested_run, tagfile, message, browse);
  };
  ShortString<80> tagline = browse(run, state, nested);
  // A deeper level has already written its tagline: this one writes nothing.
  if (run.DoneFlag) return;
  if (tagline.empty()) return;
  AppendTagline(run, state.MessagePath, tagline);
}
