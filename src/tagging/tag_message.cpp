#include "tagging/tag_message.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "browser/recent_taglines.h"
#include "browser/run.h"
#include "config/config_folder.h"
#include "config/settings.h"
#include "files/files.h"
#include "os/paths.h"
#include "os/signals.h"
#include "tagging/tagged_check.h"
#include "tagging/tagline_line.h"
#include "text/charset_detection.h"
#include "text/charset_text.h"
#include "text/strings.h"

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

bool IsSameFile(std::string_view a, std::string_view b) {
  std::error_code not_comparable;
  return std::filesystem::equivalent(a, b, not_comparable);
}

// The message's set is decided on its last 64 KiB, so that a message of any
// size costs the same.
constexpr std::size_t kMessageCharsetWindow = 64 * 1024;

struct Signature {
  // Each line's own bytes: a fixed 255-character slot a line would make a
  // long signature file many times its size in memory.
  std::vector<std::string> Lines;
  Charset Set = Charset::Cp437;
  std::optional<LineEnd> Style;  // its first line end
  bool Stopped = false;          // ESC or Ctrl-C ended its read: nothing is written
};

// The signature's lines, their set and their line-end style, read whole
// before the message is opened: a read that is stopped (a signal, ESC during
// a huge file) then leaves the message as it was.
Signature ReadSignature(Run& run, std::string_view message_path) {
  Signature signature;
  const ShortString<255>& written = run.Settings.Signature;
  // A signature that is named but missing is simply no signature.
  if (written.empty()) return signature;
  const std::string name = ResolvePath(InConfigFolder(run.Names, written.View()));
  if (!FileExists(name)) return signature;
  // The message as its own signature would never finish copying: every line
  // read comes back further on, longer by its line end, until the disk is
  // full. It is left out like a missing signature.
  if (IsSameFile(name, message_path)) return signature;
  CharsetDetector detector;
  TextFileReader file(name, "TagMessage", run.Console.Backend, &detector);
  while (!file.AtEnd()) signature.Lines.emplace_back(file.ReadLine().View());
  signature.Set = detector.Decide(CharsetRuleOf(run));
  signature.Style = file.FirstLineEnd();
  signature.Stopped = file.Stopped();
  return signature;
}

Charset MessageCharset(Run& run, TextFileAppender& message) {
  CharsetDetector detector;
  const std::string tail = message.Tail(kMessageCharsetWindow);
  FeedTextEnd(detector, tail, static_cast<std::int64_t>(tail.size()) == message.Position());
  return detector.Decide(CharsetRuleOf(run));
}

// Signature and tagline line go to the end of the message, each in the
// message's set; the tagline line gets no line end, which is what marks the
// message as tagged. Kept out of TagMessage's frame: every nested level holds
// that frame while it browses, and the nesting limit counts the stack each
// level takes.
[[gnu::noinline]] bool AppendTagline(Run& run, std::string_view message_path, const Tagline& tagline) {
  const Signature signature = ReadSignature(run, message_path);
  if (signature.Stopped) return false;

  // A signal that would end kelmo waits until the message is whole and closed.
  SignalHold whole_append;
  TextFileAppender message(message_path, "TagMessage");
  const Charset message_set = MessageCharset(run, message);
  // The line ends written are the message's own style, else the
  // signature's, else CR LF. When the message's last line has no line end,
  // one goes in first, so the tagline line starts a line of its own.
  const LineEnd line_end = message.LineEndStyle().value_or(signature.Style.value_or(LineEnd::CrLf));
  if (!message.AtLineStart()) message.Write(LineEndBytes(line_end));
  for (const std::string_view signature_line : signature.Lines) {
    const std::size_t kept = CharactersPrefix(signature_line, kMessageLineCharacters, signature.Set);
    message.WriteLine(ConvertText(signature_line.substr(0, kept), signature.Set, message_set), line_end);
  }
  message.Write(TaglineLine(run, tagline, message_set));
  message.Close();
  run.DoneFlag = true;
  return true;
}

}  // namespace

bool HasTmpExtension(std::string_view message_path) {
  // '/' separates as well as '\' and ':', or no message in a Linux folder
  // could ever be tagged.
  std::string_view name = message_path.substr(FolderPartLength(message_path, kNameSeparators));
  std::size_t dot = name.find('.');
  return dot != std::string_view::npos && name.substr(dot, 4) == ".TMP";
}

void TagMessage(Run& run, std::string_view tagfile, std::string_view message_path, const BrowseStep& browse) {
  NestingLevel level(run);
  BrowserState state;
  state.MessagePath = message_path;

  if (!run.TagAnyName && !HasTmpExtension(state.MessagePath)) return;
  if (IsMessageTagged(state.MessagePath, run.Console.Backend)) return;
  // A message that cannot take the tagline is found out before anything is
  // shown, so that no tagline is stored in a run that then fails.
  CheckWritable(state.MessagePath, "TagMessage");
  // Found once: every load and store of this level uses the same file.
  SetTagfile(state, tagfile);

  NestedLevel nested = [&browse](Run& nested_run, std::string_view nested_tagfile, std::string_view message) {
    TagMessage(nested_run, nested_tagfile, message, browse);
  };
  const Tagline tagline = browse(run, state, nested);
  // A deeper level has already written its tagline: this one writes nothing.
  if (run.DoneFlag) return;
  if (tagline.Text.empty()) return;
  if (!AppendTagline(run, state.MessagePath, tagline)) return;
  // Random, marked or typed: every tagline that went into a message.
  RememberTagline(run, tagline.Text.View(), tagline.Set);
}
