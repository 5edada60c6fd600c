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
  FuzzFolder::Enter();
  const Folder before = MakeFolder(in);
  for (const auto& [name, entry] : before) Put(name, entry);
  std::vector<KeyPair> keys;
  while (!in.empty() && keys.size() < 64) keys.push_back(TakeKey(in));

  ScriptedBackend backend(keys, 25);
  const Outcome outcome = RunKelmo(backend);
  CheckNoLeftovers();
  const Folder after = LookAtAll();

  const std::string message(kMessage);
  const Entry& old_message = before.at(message);
  const Entry& new_message = after.at(message);
  if (old_message.kind == Entry::kAbsent) {
    FUZZ_CHECK(outcome.code == 2, "a missing message ended with code %d", outcome.code);
  } else {
    FUZZ_CHECK(outcome.code == 0, "the run ended with runtime error %d", outcome.code);
  }
  FUZZ_CHECK(after.at(std::string(kConfig)) == before.at(std::string(kConfig)), "kelmo.cfg changed");

  for (const auto& [name, old_entry] : before) {
    if (name == kConfig || name == kMessage) continue;
    const Entry& new_entry = after.at(name);
    if (old_entry.kind == Entry::kAbsent) {
      FUZZ_CHECK(new_entry.kind == Entry::kAbsent, "%s was made", name.c_str());
      continue;
    }
    FUZZ_CHECK(new_entry.kind == Entry::kFile && IsStoredInto(old_entry.bytes, new_entry.bytes),
               "%s went from %zu to %zu bytes, not by a store", name.c_str(), old_entry.bytes.size(),
               new_entry.bytes.size());
  }

  if (old_message.kind == Entry::kAbsent) {
    FUZZ_CHECK(new_message.kind == Entry::kAbsent, "a missing message was made");
  } else if (ModelTagged(old_message.bytes)) {
    FUZZ_CHECK(new_message.bytes == Stripped(old_message.bytes), "a tagged message became %zu bytes from %zu",
               new_message.bytes.size(), old_message.bytes.size());
  } else {
    const std::string signature = SignatureLines(after, outcome.signature_setting);
    FUZZ_CHECK(new_message.kind == Entry::kFile &&
                   (new_message.bytes == old_message.bytes ||
                    IsTaggedOnce(old_message.bytes, new_message.bytes, signature, outcome.mark)),
               "the message went from %zu to %zu bytes (signature %zu bytes, mark [%s])", old_message.bytes.size(),
               new_message.bytes.size(), signature.size(), outcome.mark.c_str());
  }
  return 0;
}
