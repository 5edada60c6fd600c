// The whole program on scripted keys over fuzzed kelmo.cfg, tagfiles, nested
// and shuffle files, signature and message. Every run must leave the message
// with its text and only the documented changes at its end, every other file
// as it was or with the lines a store puts in, and no other file behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "whole_program.h"

using namespace whole_program;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  const Folder before = EnterFuzzedFolder(in);
  std::vector<KeyPair> keys;
  while (!in.empty() && keys.size() < 64) keys.push_back(TakeKey(in));

  ScriptedBackend backend(keys, 25);
  const RunOutcome outcome = RunKelmo(backend);
  CheckNoLeftovers();
  const Folder after = LookAtAll();

  const std::string message(kMessage);
  const Entry& old_message = before.at(message);
  const Entry& new_message = after.at(message);
  if (old_message.Kind == Entry::kAbsent) {
    FUZZ_CHECK(outcome.Code == 2, "a missing message ended with code %d", outcome.Code);
  } else {
    FUZZ_CHECK(outcome.Code == 0, "the run ended with runtime error %d", outcome.Code);
  }
  FUZZ_CHECK(after.at(std::string(kConfig)) == before.at(std::string(kConfig)), "kelmo.cfg changed");

  for (const auto& [name, old_entry] : before) {
    if (name == kConfig || name == kMessage) continue;
    const Entry& new_entry = after.at(name);
    if (old_entry.Kind == Entry::kAbsent) {
      FUZZ_CHECK(new_entry.Kind == Entry::kAbsent, "%s was made", name.c_str());
      continue;
    }
    FUZZ_CHECK(new_entry.Kind == Entry::kFile && IsStoredInto(old_entry.Bytes, new_entry.Bytes),
               "%s went from %zu to %zu bytes, not by a store", name.c_str(), old_entry.Bytes.size(),
               new_entry.Bytes.size());
  }

  if (old_message.Kind == Entry::kAbsent) {
    FUZZ_CHECK(new_message.Kind == Entry::kAbsent, "a missing message was made");
  } else if (ModelTagged(old_message.Bytes)) {
    FUZZ_CHECK(new_message.Bytes == Stripped(old_message.Bytes), "a tagged message became %zu bytes from %zu",
               new_message.Bytes.size(), old_message.Bytes.size());
  } else {
    const ModelSignature signature = SignatureLines(after, outcome);
    FUZZ_CHECK(
        new_message.Kind == Entry::kFile && (new_message.Bytes == old_message.Bytes ||
                                             IsTaggedOnce(old_message.Bytes, new_message.Bytes, signature, outcome)),
        "the message went from %zu to %zu bytes (signature %zu lines, mark [%s])", old_message.Bytes.size(),
        new_message.Bytes.size(), signature.Lines.size(), outcome.Mark.c_str());
  }
  return 0;
}
