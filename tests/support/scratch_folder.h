// A fresh folder for one test, the current directory while the test runs, so
// that bare and relative names land in it; removed with everything in it when
// the test ends. Unit tests use the names directly, end-to-end tests start
// the program in Path().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The same as WriteBytes, ReadBytes and exists, for a name in the folder.
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Writes `bytes` exactly as given (no line-end conversion); a file that
// cannot be written fails the test.
void WriteBytes(const std::filesystem::path& name, std::string_view bytes);
// The file's bytes; a file that cannot be read fails the test.
std::string ReadBytes(const std::filesystem::path& name);
