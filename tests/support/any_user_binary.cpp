/*
 * Puts a copy of a program that every user may run into a fresh folder under /tmp. The constructor
 * sets the copy's path only once every step has worked, and the destructor removes the folder even
 * after a failed copy.
 */
#include "support/any_user_binary.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

AnyUserBinary::AnyUserBinary(const fs::path& program) {
  // /tmp and not TMPDIR: TMPDIR may itself lie in a folder of the user's own.
  std::string pattern = "/tmp/kelmo-binary-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a folder " << pattern << ": " << std::strerror(errno);
    return;
  }
  folder_ = pattern;
  const fs::path copy = folder_ / program.filename();
  std::error_code error;
  constexpr fs::perms kEveryoneRuns = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;
  // mkdtemp makes the folder with mode 0700, so it must be opened before another user can reach
  // the copy. Each later step runs only while `error` is clear, so the first failure is the one
  // reported.
  fs::permissions(folder_, kEveryoneRuns, error);
  if (!error) fs::copy_file(program, copy, error);
  if (!error) fs::permissions(copy, kEveryoneRuns, error);
  if (error) {
    ADD_FAILURE() << "cannot copy " << program << " to " << copy << ": " << error.message();
    return;
  }
  path_ = copy.string();
}

AnyUserBinary::~AnyUserBinary() {
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}
