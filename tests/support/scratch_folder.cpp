/*
 * Gives a test its own temporary folder as the current directory, then returns to the previous one
 * and deletes the folder. The current directory belongs to the whole process, so overlapping
 * objects must be destroyed in reverse order of creation. Write and Read go through the free byte
 * functions, which report trouble as gtest failures.
 */
#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "kelmo-test-XXXXXX").string();
  // Going on without a folder of its own would let the test write its files
  // into whatever directory the run started in.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a scratch folder %s: %s\n", pattern.c_str(), std::strerror(errno));
    std::abort();
  }
  path_ = pattern;
  fs::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overloads keep a failed cleanup step from throwing filesystem_error out of the
  // destructor.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  // A test may leave a folder read-only; its owner can always open it again.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Permissions are widened before increment tries to enter the folder. Links are left out
    // because the change would follow them to a target that may lie outside.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void ScratchFolder::Write(std::string_view name, std::string_view bytes) const { WriteBytes(path_ / name, bytes); }

std::string ScratchFolder::Read(std::string_view name) const { return ReadBytes(path_ / name); }

bool ScratchFolder::Exists(std::string_view name) const { return fs::exists(path_ / name); }

void WriteBytes(const fs::path& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

std::string ReadBytes(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  // ADD_FAILURE does not stop the test; the caller goes on with an empty string.
  if (!in) ADD_FAILURE() << "cannot read " << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
