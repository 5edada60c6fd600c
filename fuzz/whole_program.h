// The whole program in one process, as the two whole-program targets drive it:
// a folder of fuzzed files (kelmo.cfg, tagfiles that nest into each other,
// shuffle files, a signature, the message), scripted keys, and the rules every
// run must keep, checked on the files it leaves.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browse_tagfile.h"
#include "browser/run.h"
#include "config/settings.h"
#include "driver/run_program.h"
#include "fuzz_support.h"
#include "os/run_error.h"
#include "support/scripted_backend.h"
#include "text/charset_detection.h"
#include "text/charset_text.h"
#include "text_model.h"

namespace whole_program {

// The store writes the list back as a whole, so a tagfile keeps its bytes
// through a store only when it is tidy: every line 1 to 70 characters with
// CR LF, no byte 26. Until the store adds its line to the file as it is on
// disk, the tagfiles made here are tidy; then they may hold anything.
inline constexpr bool kStoreKeepsEveryByte = true;

// A store into a tagfile deleted under its list makes the file anew under
// the name the level found it by, not under the upper-cased setting.
inline constexpr bool kNamesAsWritten = true;

inline constexpr std::string_view kTaglineFiles[] = {"tagfile.txt", "nested.txt", "deep.txt", "a.tag", "b.tag"};
inline constexpr std::string_view kSignatureFile = "sig.txt";
inline constexpr std::string_view kMessage = "MSG.TMP";
inline constexpr std::string_view kConfig = "kelmo.cfg";

// Every name the run may find in its folder; anything else is a leftover.
inline std::vector<std::string> PoolNames() {
  std::vector<std::string> names(std::begin(kTaglineFiles), std::end(kTaglineFiles));
  names.emplace_back(kSignatureFile);
  names.emplace_back(kMessage);
  names.emplace_back(kConfig);
  return names;
}

inline std::string RandomCase(FuzzBytes& in, std::string_view name) {
  const std::uint8_t bits = in.Byte();
  std::string cased(name);
  for (std::size_t i = 0; i < cased.size(); ++i)
    if ((bits >> (i % 8)) & 1) cased[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(cased[i])));
  return cased;
}

// A value that stays on its line.
inline std::string OneLine(std::string_view raw) {
  std::string text;
  for (char c : raw)
    if (c != '\r' && c != '\n' && c != 26) text += c;
  return text;
}

// A file's line count and the line end it is written with (PC, Linux or old
// Mac style) come from one byte: a count up to `most` is CR LF, so inputs made
// before the other styles still read as they did.
struct LineChoice {
  int Count;
  std::string_view LineEnd;
};
inline LineChoice TakeLines(FuzzBytes& in, int most) {
  static constexpr std::string_view kLineEnds[] = {"\r\n", "\n", "\r"};
  const int byte = in.Byte();
  return {byte % (most + 1), kLineEnds[byte / (most + 1) % 3]};
}

inline std::string MakeConfig(FuzzBytes& in) {
  static constexpr std::string_view kSignatures[] = {"", "sig.txt", "missing.txt", "MSG.TMP", "tagfile.txt"};
  static constexpr std::string_view kShuffle[] = {"yes", "no", "YES", "y"};
  static constexpr std::string_view kCharsets[] = {"AUTO", "CP437", "UTF-8", "utf-8"};
  static constexpr std::string_view kPatterns[] = {"*.tag", "*.TAG", "?.tag", "*", "*.*", "none*", "a.tag"};
  static constexpr std::string_view kColours[] = {"ColorText",       "ColorFrame",  "ColorMarker", "ColorInput",
                                                  "ColorBackground", "ColorShadow", "ColorError"};
  std::string config;
  const LineChoice lines = TakeLines(in, 8);
  for (int i = 0; i < lines.Count; ++i) {
    const std::uint8_t kind = in.Byte();
    const std::uint8_t choice = in.Byte();
    switch (kind % 8) {
      case 0:
        config += (kind & 8 ? "t = " : "Taglines = ") +
                  (choice % 6 == 5 ? std::string("missing.txt") : RandomCase(in, kTaglineFiles[choice % 5]));
        break;
      case 1:
        config += "Signature = " + RandomCase(in, kSignatures[choice % 5]);
        break;
      case 2:
        config += "MarkSign = " + OneLine(in.Text(8));
        break;
      case 3:
        config += kind & 8 ? "Charset = " + std::string(kCharsets[choice % 4])
                           : "Shuffle = " + std::string(kShuffle[choice % 4]);
        break;
      case 4:
        config += "ShuffleFiles = " + std::string(kPatterns[choice % 7]);
        break;
      case 5:
        config += "ClosingDotNeeded = " + OneLine(in.Text(6));
        break;
      case 6:
        config += "Screenlines = " + std::to_string(in.Number(300));
        break;
      case 7:
        config += std::string(kColours[choice % 7]) + " = " + std::to_string(in.Number(300));
        break;
    }
    config += lines.LineEnd;
  }
  return config;
}

inline std::string MakeTagfile(FuzzBytes& in) {
  std::string file;
  const LineChoice lines = TakeLines(in, 12);
  for (int i = 0; i < lines.Count; ++i) {
    std::string line;
    switch (in.Byte() % 4) {
      case 0:
      case 1:
        line = in.Text(90);
        break;
      case 2: {
        // One statement per choice: the order the input is read in must not
        // depend on the compiler.
        const std::string name = RandomCase(in, kTaglineFiles[in.Byte() % 5]);
        line = "...[" + name + "]" + OneLine(in.Text(10));
        break;
      }
      case 3:
        line = "..." + OneLine(in.Text(10));
        break;
    }
    if (!kStoreKeepsEveryByte) {
      line = OneLine(line).substr(0, 70);
      if (line.empty()) continue;
    }
    file += line;
    file += lines.LineEnd;
  }
  return file;
}

inline std::string MakeMessage(FuzzBytes& in) {
  std::string message(in.Text(300));
  switch (in.Byte() % 4) {
    case 1:
      message += "\r\n... an old tagline";
      break;
    case 2:
      message += "\r\n... an old tagline\r\n\r\n";
      break;
    case 3:
      message += "\n... an old tagline\n";
      break;
    default:
      break;
  }
  return message;
}

// What a name in the folder is.
struct Entry {
  enum Type { kAbsent, kFile, kFolder, kFifo, kLink } Kind = kAbsent;
  std::string Bytes;  // a file's content, a link's target
  friend bool operator==(const Entry&, const Entry&) = default;
};

inline Entry Look(const std::string& name) {
  struct stat info;
  if (lstat(name.c_str(), &info) != 0) return {};
  if (S_ISLNK(info.st_mode)) return {Entry::kLink, std::filesystem::read_symlink(name).string()};
  if (S_ISDIR(info.st_mode)) return {Entry::kFolder, ""};
  if (S_ISFIFO(info.st_mode)) return {Entry::kFifo, ""};
  return {Entry::kFile, ReadFileBytes(name)};
}

inline void Put(const std::string& name, const Entry& entry) {
  std::error_code ignored;
  std::filesystem::remove_all(name, ignored);
  switch (entry.Kind) {
    case Entry::kAbsent:
      break;
    case Entry::kFile:
      WriteFileBytes(name, entry.Bytes);
      break;
    case Entry::kFolder:
      std::filesystem::create_directory(name);
      break;
    case Entry::kFifo:
      mkfifo(name.c_str(), 0644);
      break;
    case Entry::kLink:
      std::filesystem::create_symlink(entry.Bytes, name);
      break;
  }
}

using Folder = std::map<std::string, Entry>;

inline Folder LookAtAll() {
  Folder folder;
  for (const std::string& name : PoolNames()) folder[name] = Look(name);
  if (!kNamesAsWritten)
    for (std::string_view name : kTaglineFiles) folder[ModelUpper(name)] = Look(ModelUpper(name));
  return folder;
}

// The fuzzed folder: which files are there, and what they hold.
inline Folder MakeFolder(FuzzBytes& in) {
  Folder folder;
  const std::uint8_t absent = in.Byte();
  folder[std::string(kConfig)] = {Entry::kFile, MakeConfig(in)};
  for (std::size_t i = 0; i < std::size(kTaglineFiles); ++i)
    folder[std::string(kTaglineFiles[i])] = (absent >> i) & 1 ? Entry{} : Entry{Entry::kFile, MakeTagfile(in)};
  folder[std::string(kSignatureFile)] = absent & 0x20 ? Entry{} : Entry{Entry::kFile, MakeTagfile(in)};
  folder[std::string(kMessage)] = (absent & 0xC0) == 0xC0 ? Entry{} : Entry{Entry::kFile, MakeMessage(in)};
  return folder;
}

// A fresh scratch folder holding the fuzzed folder; what it holds.
inline Folder EnterFuzzedFolder(FuzzBytes& in) {
  FuzzFolder::Enter();
  Folder folder = MakeFolder(in);
  for (const auto& [name, entry] : folder) Put(name, entry);
  return folder;
}

inline KeyPair TakeKey(FuzzBytes& in) {
  static constexpr KeyPair kKeys[] = {
      {0, Scan::Up},    {0, Scan::Down}, {0, Scan::PgUp}, {0, Scan::PgDn}, {0, Scan::Home}, {0, Scan::End},
      {13, 0},          {27, 0},         {'r', 0},        {'R', 0},        {'s', 0},        {0, Scan::F10},
      {0, Scan::Right}, {0, Scan::Left}, {8, 0},          {0, Scan::Del},  {0, Scan::Ins},
  };
  // Typed beyond Latin-1: a dash, curly quotes, the euro sign, a character
  // two cells wide, CP437 pictures (those of a line end and of the text's
  // end among them) and the replacement character.
  static constexpr char32_t kWide[] = {U'\u2014', U'\u201C', U'\u201D', U'\u20AC', U'\u4E2D',
                                       U'\u263A', U'\u25D9', U'\u266A', U'\u2192', U'\uFFFD'};
  const std::uint8_t choice = in.Byte();
  if (choice < std::size(kKeys)) return kKeys[choice];
  if (choice >= 256 - std::size(kWide)) return KeyPair{kWide[255 - choice], 0};
  return KeyPair{in.Byte(), 0};  // typed
}

// The result of one run.
struct RunOutcome {
  int Code = 0;                  // the RunError's code, 0 when the run ended normally
  std::string SignatureSetting;  // as written in kelmo.cfg
  std::string Mark;
  CharsetRule Rule;                  // the Charset setting; the locale here is never UTF-8
  Charset MarkSet = Charset::Cp437;  // kelmo.cfg's
};

// A file's character set, decided on its text up to any byte 26. Deciding
// and converting are the program's own, tested on their own: these targets
// hold the run to which bytes go where.
inline Charset FileCharset(std::string_view bytes, const CharsetRule& rule) {
  return DecideTextCharset(bytes.substr(0, bytes.find('\x1a')), rule);
}

inline RunOutcome RunKelmo(ConsoleBackend& backend) {
  RunOutcome outcome;
  Run run(backend);
  try {
    RunProgram(run, {kMessage}, BrowseTagfile);
  } catch (const RunError& error) {
    outcome.Code = error.Code;
  }
  outcome.SignatureSetting = run.Settings.Signature.Str();
  outcome.Mark = ShortString<80>(run.Settings.MarkSign.View()).Str();
  outcome.Rule = {run.Settings.Charset, Charset::Cp437};
  outcome.MarkSet = FileCharset(ReadFileBytes(std::string(kConfig)), outcome.Rule);
  return outcome;
}

// No file but the ones put there: a temporary file left by a store shows here.
inline void CheckNoLeftovers() {
  std::vector<std::string> pool = PoolNames();
  if (!kNamesAsWritten)
    for (std::string_view name : kTaglineFiles) pool.push_back(ModelUpper(name));
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    FUZZ_CHECK(std::find(pool.begin(), pool.end(), name) != pool.end(), "a file %s was left in the folder",
               name.c_str());
    std::error_code ignored;
    if (entry.symlink_status(ignored).type() == std::filesystem::file_type::directory)
      FUZZ_CHECK(std::filesystem::is_empty(entry.path()), "a file was left in the folder %s", name.c_str());
  }
}

// The first line end of `bytes` (CR LF, LF or CR), or empty when there is none.
inline std::string ModelFirstLineEnd(std::string_view bytes) {
  const std::size_t at = bytes.find_first_of("\r\n");
  if (at == std::string_view::npos) return "";
  if (bytes[at] == '\n') return "\n";
  return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

// A file as it was, or with lines put in by stores: each new line goes where
// the text ends (before a byte 26), after a line end added to a last line
// that had none, and ends in a line end of its own. Every line end a store
// writes is in the file's own style: its first line end before the byte 26,
// CR LF when it has none.
inline bool IsStoredInto(const std::string& before, const std::string& after) {
  if (after == before) return true;
  const std::size_t text_end = std::min(before.find('\x1a'), before.size());
  std::string head = before.substr(0, text_end);
  const std::string tail = before.substr(text_end);
  if (after.size() < head.size() + tail.size() || !after.starts_with(head) || !after.ends_with(tail)) return false;
  std::string_view added(after);
  added.remove_prefix(head.size());
  added.remove_suffix(tail.size());
  std::string style = ModelFirstLineEnd(head);
  if (style.empty()) style = "\r\n";
  const bool open_line = !head.empty() && !head.ends_with('\r') && !head.ends_with('\n');
  if (open_line) {
    if (!added.starts_with(style)) return false;
    added.remove_prefix(style.size());
  }
  // One or more lines, each ended in that style; none holds a byte 26.
  if (added.empty()) return false;
  while (!added.empty()) {
    const std::size_t end = added.find_first_of("\r\n");
    if (end == std::string_view::npos || added.substr(0, end).find('\x1a') != std::string_view::npos ||
        added.substr(end, style.size()) != style)
      return false;
    added.remove_prefix(end + style.size());
  }
  return true;
}

// The message after a run that chose no tagline: as it was. After one that
// did: its text up to the first byte 26 of its last 128 bytes, a line end when
// that text has a last line without one, the signature's lines each with a
// line end, then "... ", the mark, the tagline, the mark, with no line end.
// The line ends are the message's first one, else the signature's, else CR LF;
// signature, mark and tagline are converted into the message's set.
inline std::string KeptText(const std::string& message) {
  const std::size_t window = message.size() > 128 ? message.size() - 128 : 0;
  const std::size_t eot = message.find('\x1a', window);
  return message.substr(0, eot);
}

struct ModelSignature {
  std::vector<std::string> Lines;
  std::string Style;  // its first line end; empty for none
  Charset Set = Charset::Cp437;
};

// The file a setting names: the name as it stands, else the first whose name
// matches it without regard to case.
inline ModelSignature SignatureLines(const Folder& after, const RunOutcome& outcome) {
  const std::string& setting = outcome.SignatureSetting;
  std::vector<std::string> names{setting};
  for (const auto& [name, entry] : after) names.push_back(name);
  for (const std::string& name : names) {
    if (!after.contains(name) || after.at(name).Kind == Entry::kAbsent) continue;
    if (ModelUpper(name) != ModelUpper(setting) || name == kMessage) continue;
    std::string file = name;
    // A link counts by what it points to.
    for (int hops = 0; hops < 4 && after.contains(file) && after.at(file).Kind == Entry::kLink; ++hops)
      file = after.at(file).Bytes;
    if (!after.contains(file) || after.at(file).Kind != Entry::kFile || file == kMessage) return {};
    const std::string& bytes = after.at(file).Bytes;
    return {ModelLines(bytes), ModelFirstLineEnd(std::string_view(bytes).substr(0, bytes.find('\x1a'))),
            FileCharset(bytes, outcome.Rule)};
  }
  return {};
}

inline bool IsTaggedOnce(const std::string& before, const std::string& after, const ModelSignature& signature,
                         const RunOutcome& outcome) {
  const std::string kept = KeptText(before);
  const Charset set = FileCharset(kept, outcome.Rule);
  std::string line_end = ModelFirstLineEnd(kept);
  if (line_end.empty()) line_end = signature.Style.empty() ? "\r\n" : signature.Style;
  std::string head = kept;
  if (!kept.empty() && !kept.ends_with('\r') && !kept.ends_with('\n')) head += line_end;
  for (const std::string& line : signature.Lines) {
    const std::string_view kept_line = std::string_view(line).substr(0, CharactersPrefix(line, 255, signature.Set));
    head += ConvertText(kept_line, signature.Set, set) + line_end;
  }
  const std::string mark = ConvertText(outcome.Mark, outcome.MarkSet, set);
  head += "... " + mark;
  if (after.size() < head.size() + mark.size() || !after.starts_with(head) || !after.ends_with(mark)) return false;
  // The trimmed tagline, with its full stop: at most 71 characters.
  const std::string_view tagline =
      std::string_view(after).substr(head.size(), after.size() - head.size() - mark.size());
  return CharacterCount(tagline, set) <= 71;
}

inline bool ModelTagged(const std::string& message) {
  std::string last;
  for (const std::string& line : ModelLines(message))
    if (!line.empty()) last = line;
  return last.starts_with("... ");
}

// One line end, CR LF, LF or CR, goes from the very end.
inline std::string Stripped(const std::string& message) {
  if (message.ends_with("\r\n")) return message.substr(0, message.size() - 2);
  if (message.ends_with('\n') || message.ends_with('\r')) return message.substr(0, message.size() - 1);
  return message;
}

}  // namespace whole_program
