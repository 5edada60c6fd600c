// The tagged check and the strip of the final line end, against a plain
// line-by-line model of the message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tagging/tagged_check.h"
#include "text_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  const std::string message = GrowText(in);
  FuzzFolder::Enter();
  WriteFileBytes("MSG.TMP", message);

  // Tagged when the last line with any character starts with "... "; then
  // one line end (CR LF, LF or CR) at the very end of the file goes,
  // whatever a byte 26 hid.
  std::string last_non_empty;
  for (const std::string& line : ModelLines(message))
    if (!line.empty()) last_non_empty = line;
  const bool expect_tagged = last_non_empty.starts_with("... ");
  std::string expect_file = message;
  if (expect_tagged) {
    if (expect_file.ends_with("\r\n"))
      expect_file.resize(expect_file.size() - 2);
    else if (expect_file.ends_with('\n') || expect_file.ends_with('\r'))
      expect_file.resize(expect_file.size() - 1);
  }

  const bool tagged = IsMessageTagged("MSG.TMP");
  FUZZ_CHECK(tagged == expect_tagged, "tagged %d, the last non-empty line is [%s]", tagged, last_non_empty.c_str());
  const std::string after = ReadFileBytes("MSG.TMP");
  FUZZ_CHECK(after == expect_file, "the message has %zu bytes, expected %zu", after.size(), expect_file.size());
  return 0;
}
