// A copy of a program in a folder of its own that every user may enter and
// run, for a test child that gives up root: the build folder lies wherever
// the clone does, which may be inside a folder only its owner may enter
// (root's home, a mktemp -d folder). The folder goes when the copy does.
#pragma once

#include <filesystem>
#include <string>

class AnyUserBinary {
 public:
  explicit AnyUserBinary(const std::filesystem::path& program);
  ~AnyUserBinary();
  AnyUserBinary(const AnyUserBinary&) = delete;
  AnyUserBinary& operator=(const AnyUserBinary&) = delete;

  // The copy's path; empty when it could not be made (the test has failed).
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};
