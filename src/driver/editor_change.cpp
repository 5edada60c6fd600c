#include "driver/editor_change.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "os/descriptor.h"
#include "os/system_calls.h"

namespace {

// A message is a few kilobytes; past this its bytes are not kept, and the
// modification time and the size alone tell.
constexpr long long kComparedBytes = 16 * 1024 * 1024;

std::optional<std::string> ReadWhole(const std::string& path, long long size) {
  if (size > kComparedBytes) return std::nullopt;
  const Descriptor file(OpenPath(path, O_RDONLY));
  if (!file.IsOpen()) return std::nullopt;
  // One more than expected, so that a file still growing is seen as other.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t got = 0;
  if (!ReadFully(file.Get(), bytes.data(), bytes.size(), 0, got)) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// The file's kind, size and time, without its bytes.
FileSnapshot StatSnapshot(const std::string& path) {
  FileSnapshot snapshot;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return snapshot;
  snapshot.Exists = true;
  snapshot.Size = info.st_size;
  snapshot.Modified = info.st_mtim;
  return snapshot;
}

}  // namespace

FileSnapshot TakeSnapshot(const std::string& path) {
  FileSnapshot snapshot = StatSnapshot(path);
  if (snapshot.Exists) snapshot.Bytes = ReadWhole(path, snapshot.Size);
  return snapshot;
}

bool ChangedSince(const FileSnapshot& before, const std::string& path) {
  const FileSnapshot after = StatSnapshot(path);
  if (before.Exists != after.Exists) return true;
  if (!after.Exists) return false;
  if (before.Size != after.Size || before.Modified.tv_sec != after.Modified.tv_sec ||
      before.Modified.tv_nsec != after.Modified.tv_nsec)
    return true;
  // Written within the same tick of the clock: only the bytes can tell, and
  // only then are they read again.
  if (!before.Bytes) return false;
  const std::optional<std::string> bytes = ReadWhole(path, after.Size);
  return bytes && *bytes != *before.Bytes;
}
