// The whole program while the files under the list change between keys: a
// tagfile, the signature or the message is deleted, rewritten, or replaced by
// a folder, a FIFO or a symlink. A run may end with a runtime error then, but
// never with a crash or a hang, and it leaves every file as the last change
// left it, or with only the lines a store or the tagging puts in.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "whole_program.h"

using namespace whole_program;

namespace {

struct Change {
  int BeforeKey;  // made just before this key is read (0 = the first)
  std::string Name;
  Entry Becomes;
};

class ChangingBackend : public ScriptedBackend {
 public:
  ChangingBackend(std::vector<KeyPair> keys, std::vector<Change> changes)
      : ScriptedBackend(std::move(keys), 25), changes_(std::move(changes)) {}

  KeyPair WaitForKey(const Screen& screen) override {
    while (next_ < changes_.size() && changes_[next_].BeforeKey <= KeysRead()) {
      Put(changes_[next_].Name, changes_[next_].Becomes);
      ++next_;
    }
    return ScriptedBackend::WaitForKey(screen);
  }
  std::size_t ChangesMade() const { return next_; }

 private:
  std::vector<Change> changes_;
  std::size_t next_ = 0;
};

Change TakeChange(FuzzBytes& in, int before_key) {
  const std::uint8_t which = in.Byte();
  const std::uint8_t how = in.Byte();
  Change change{before_key, {}, {}};
  const std::size_t files = std::size(kTaglineFiles);
  change.Name = which % 7 < files    ? std::string(kTaglineFiles[which % 7])
                : which % 7 == files ? std::string(kSignatureFile)
                                     : std::string(kMessage);
  switch (how % 5) {
    case 0:
      break;  // deleted
    case 1:
      change.Becomes = {Entry::kFile, change.Name == kMessage ? MakeMessage(in) : MakeTagfile(in)};
      break;
    case 2:
      change.Becomes = {Entry::kFolder, ""};
      break;
    case 3:
      change.Becomes = {Entry::kFifo, ""};
      break;
    case 4:
      // Never a link to the message: a store through it would be a store
      // into the message, which no run asked for.
      change.Becomes = change.Name == kMessage ? Entry{Entry::kFile, MakeMessage(in)}
                                               : Entry{Entry::kLink, std::string(kTaglineFiles[in.Byte() % files])};
      break;
  }
  return change;
}

// A tagfile written whole from a list: lines with CR LF, nothing else.
bool IsListWrittenWhole(const std::string& bytes) {
  return bytes.empty() || (bytes.ends_with("\r\n") && bytes.find('\x1a') == std::string::npos);
}

// The message as the last change left it (`was`), after the nested levels'
// checks and the tagging: every nested level checks the message again, so one
// rewritten as a tagged message loses one final line end each time a level
// opens, and a level that checked it before the change still adds its
// signature and tagline line.
bool IsMessageAfterRun(std::string was, const std::string& now, const ModelSignature& signature,
                       const RunOutcome& outcome) {
  for (;;) {
    if (now == was || IsTaggedOnce(was, now, signature, outcome)) return true;
    const std::string stripped = Stripped(was);
    if (!ModelTagged(was) || stripped == was) return false;
    was = stripped;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  const Folder before = EnterFuzzedFolder(in);
  std::vector<KeyPair> keys;
  std::vector<Change> changes;
  while (!in.empty() && keys.size() < 64) {
    if (in.Byte() >= 0xE0) {
      changes.push_back(TakeChange(in, static_cast<int>(keys.size())));
    } else {
      keys.push_back(TakeKey(in));
    }
  }

  Folder last = before;  // each name as the last change left it
  std::set<std::string> changed;
  ChangingBackend backend(keys, changes);
  const RunOutcome outcome = RunKelmo(backend);
  for (std::size_t i = 0; i < backend.ChangesMade(); ++i) {
    last[changes[i].Name] = changes[i].Becomes;
    changed.insert(changes[i].Name);
  }
  CheckNoLeftovers();
  const Folder after = LookAtAll();

  const std::string message(kMessage);
  FUZZ_CHECK(outcome.Code == 0 || outcome.Code == 2 || outcome.Code == 5, "the run ended with runtime error %d",
             outcome.Code);
  FUZZ_CHECK(outcome.Code == 0 || !changed.empty() || before.at(message).Kind == Entry::kAbsent,
             "runtime error %d with every file in place", outcome.Code);

  for (const auto& [name, was] : last) {
    if (name == kMessage) continue;
    const Entry& now = after.at(name);
    if (was.Kind == Entry::kFile) {
      // Until the store adds to the file on disk, a file changed under the
      // list (or reached through a link that was) gets the list written back
      // over it.
      FUZZ_CHECK(
          now.Kind == Entry::kFile && (IsStoredInto(was.Bytes, now.Bytes) ||
                                       (!kStoreKeepsEveryByte && !changed.empty() && IsListWrittenWhole(now.Bytes))),
          "%s went from %zu to %zu bytes, not by a store", name.c_str(), was.Bytes.size(), now.Bytes.size());
    } else if (was.Kind == Entry::kAbsent) {
      // A store into a tagfile deleted under its list writes the list anew.
      FUZZ_CHECK(now.Kind == Entry::kAbsent || (now.Kind == Entry::kFile && IsListWrittenWhole(now.Bytes)),
                 "%s was made as something else", name.c_str());
    } else {
      FUZZ_CHECK(now == was, "the %s %s was replaced (now Kind %d)",
                 was.Kind == Entry::kFolder ? "folder"
                 : was.Kind == Entry::kFifo ? "FIFO"
                                            : "link",
                 name.c_str(), now.Kind);
    }
  }

  const Entry& was = last.at(message);
  const Entry& now = after.at(message);
  if (was.Kind != Entry::kFile) {
    FUZZ_CHECK(now == was, "the message was %d and is now %d", was.Kind, now.Kind);
  } else if (!changed.contains(message) && ModelTagged(was.Bytes)) {
    FUZZ_CHECK(now.Bytes == Stripped(was.Bytes), "a tagged message became %zu bytes from %zu", now.Bytes.size(),
               was.Bytes.size());
  } else {
    const ModelSignature signature = SignatureLines(after, outcome);
    FUZZ_CHECK(now.Kind == Entry::kFile && IsMessageAfterRun(was.Bytes, now.Bytes, signature, outcome),
               "the message went from %zu to %zu bytes (signature %zu lines, mark [%s])", was.Bytes.size(),
               now.Bytes.size(), signature.Lines.size(), outcome.Mark.c_str());
  }
  return 0;
}
