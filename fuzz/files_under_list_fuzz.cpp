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
  int before_key;  // made just before this key is read (0 = the first)
  std::string name;
  Entry entry;
};

class ChangingBackend : public ScriptedBackend {
 public:
  ChangingBackend(std::vector<KeyPair> keys, std::vector<Change> changes)
      : ScriptedBackend(std::move(keys), 25), changes_(std::move(changes)) {}

  KeyPair WaitForKey(const Screen& screen) override {
    while (next_ < changes_.size() && changes_[next_].before_key <= keys_read()) {
      Put(changes_[next_].name, changes_[next_].entry);
      ++next_;
    }
    return ScriptedBackend::WaitForKey(screen);
  }
  std::size_t changes_made() const { return next_; }

 private:
  std::vector<Change> changes_;
  std::size_t next_ = 0;
};

Change TakeChange(FuzzBytes& in, int before_key) {
  const std::uint8_t which = in.Byte();
  const std::uint8_t how = in.Byte();
  Change change{before_key, {}, {}};
  const std::size_t files = std::size(kTaglineFiles);
  change.name = which % 7 < files    ? std::string(kTaglineFiles[which % 7])
                : which % 7 == files ? std::string(kSignatureFile)
                                     : std::string(kMessage);
  switch (how % 5) {
    case 0:
      break;  // deleted
    case 1:
      change.entry = {Entry::kFile, change.name == kMessage ? MakeMessage(in) : MakeTagfile(in)};
      break;
    case 2:
      change.entry = {Entry::kFolder, ""};
      break;
    case 3:
      change.entry = {Entry::kFifo, ""};
      break;
    case 4:
      // Never a link to the message: a store through it would be a store
      // into the message, which no run asked for.
      change.entry = change.name == kMessage ? Entry{Entry::kFile, MakeMessage(in)}
                                             : Entry{Entry::kLink, std::string(kTaglineFiles[in.Byte() % files])};
      break;
  }
  return change;
}

// A tagfile written whole from a list: lines with CR LF, nothing else.
bool IsListWrittenWhole(const std::string& bytes) {
  return bytes.empty() || (bytes.ends_with("\r\n") && bytes.find('\x1a') == std::string::npos);
}

bool IsStrippedRepeatedly(std::string was, const std::string& now) {
  for (;;) {
    if (was == now) return true;
    const std::string stripped = Stripped(was);
    if (stripped == was) return false;
    was = stripped;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  FuzzFolder::Enter();
  const Folder before = MakeFolder(in);
  for (const auto& [name, entry] : before) Put(name, entry);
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
  const Outcome outcome = RunKelmo(backend);
  for (std::size_t i = 0; i < backend.changes_made(); ++i) {
    last[changes[i].name] = changes[i].entry;
    changed.insert(changes[i].name);
  }
  CheckNoLeftovers();
  const Folder after = LookAtAll();

  const std::string message(kMessage);
  FUZZ_CHECK(outcome.code == 0 || outcome.code == 2 || outcome.code == 5, "the run ended with runtime error %d",
             outcome.code);
  FUZZ_CHECK(outcome.code == 0 || !changed.empty() || before.at(message).kind == Entry::kAbsent,
             "runtime error %d with every file in place", outcome.code);

  for (const auto& [name, was] : last) {
    if (name == kMessage) continue;
    const Entry& now = after.at(name);
    if (was.kind == Entry::kFile) {
      // Until the store adds to the file on disk, a file changed under the
      // list (or reached through a link that was) gets the list written back
      // over it.
      FUZZ_CHECK(
          now.kind == Entry::kFile && (IsStoredInto(was.bytes, now.bytes) ||
                                       (!kStoreKeepsEveryByte && !changed.empty() && IsListWrittenWhole(now.bytes))),
          "%s went from %zu to %zu bytes, not by a store", name.c_str(), was.bytes.size(), now.bytes.size());
    } else if (was.kind == Entry::kAbsent) {
      // A store into a tagfile deleted under its list writes the list anew.
      FUZZ_CHECK(now.kind == Entry::kAbsent || (now.kind == Entry::kFile && IsListWrittenWhole(now.bytes)),
                 "%s was made as something else", name.c_str());
    } else {
      FUZZ_CHECK(now == was, "the %s %s was replaced (now kind %d)",
                 was.kind == Entry::kFolder ? "folder"
                 : was.kind == Entry::kFifo ? "FIFO"
                                            : "link",
                 name.c_str(), now.kind);
    }
  }

  const Entry& was = last.at(message);
  const Entry& now = after.at(message);
  if (was.kind != Entry::kFile) {
    FUZZ_CHECK(now == was, "the message was %d and is now %d", was.kind, now.kind);
  } else if (!changed.contains(message) && ModelTagged(was.bytes)) {
    FUZZ_CHECK(now.bytes == Stripped(was.bytes), "a tagged message became %zu bytes from %zu", now.bytes.size(),
               was.bytes.size());
  } else {
    // Every nested level checks the message again, so a message rewritten
    // as a tagged one loses one final line end each time a level opens.
    const std::string signature = SignatureLines(after, outcome.signature_setting);
    FUZZ_CHECK(now.kind == Entry::kFile &&
                   (now.bytes == was.bytes || (ModelTagged(was.bytes) && IsStrippedRepeatedly(was.bytes, now.bytes)) ||
                    IsTaggedOnce(was.bytes, now.bytes, signature, outcome.mark)),
               "the message went from %zu to %zu bytes (signature %zu bytes, mark [%s])", was.bytes.size(),
               now.bytes.size(), signature.size(), outcome.mark.c_str());
  }
  return 0;
}
