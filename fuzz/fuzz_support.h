// What the fuzz targets share: a reader that turns the fuzzer's bytes into
// choices, a check that stops the run on a broken rule, and a scratch folder
// for the targets that need real files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// Model code that walks a file byte by byte gives the fuzzer no guidance worth
// its cost; it is left out of the coverage that steers the fuzzing.
#if defined(__clang__)
#define FUZZ_MODEL_CODE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_MODEL_CODE
#endif

// Stops the run with a message when a rule does not hold: libFuzzer keeps the
// input that did it, and the replay program names the file it was replaying.
#define FUZZ_CHECK(condition, ...)                                                      \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: broken rule: %s\n", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                \
      std::fputc('\n', stderr);                                                         \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)

// Takes choices from the front of the input; once it is used up every choice
// is 0 and every text empty, so any input is a complete case.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  // A number in 0..limit (limit below 65536).
  int Number(int limit) {
    const int raw = Byte() | (limit > 255 ? Byte() << 8 : 0);
    return raw % (limit + 1);
  }
  bool Flag() { return (Byte() & 1) != 0; }
  // The next `n` bytes (fewer when the input ends).
  std::string_view Bytes(std::size_t n) {
    std::string_view taken = rest_.substr(0, n);
    rest_.remove_prefix(taken.size());
    return taken;
  }
  // A text whose length comes first, at most `limit` bytes.
  std::string_view Text(int limit) { return Bytes(static_cast<std::size_t>(Number(limit))); }
  // Bytes up to the next `separator` (which is dropped), or the rest.
  std::string_view Until(char separator) {
    std::size_t end = rest_.find(separator);
    std::string_view taken = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return taken;
  }
  std::string_view Rest() {
    std::string_view taken = rest_;
    rest_ = {};
    return taken;
  }
  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The fuzzer's inputs stay short (a few KiB); text files have to cross the
// 64 KiB read block and the 920-line limit. A file is the input's text with
// one run of a short unit put in at a chosen place: none, up to 255 bytes, up
// to 4 KiB, or 60 to 68 KiB (over the block boundary), as "a\r" a thousand
// times or 65,530 bytes of 'x' before a CR.
inline std::string GrowText(FuzzBytes& in) {
  const int control = in.Byte();
  std::string_view unit = in.Bytes(static_cast<std::size_t>(control & 3) + 1);
  std::size_t run_length = 0;
  switch ((control >> 2) & 3) {
    case 1:
      run_length = static_cast<std::size_t>(in.Number(255));
      break;
    case 2:
      run_length = static_cast<std::size_t>(in.Number(4095));
      break;
    case 3:
      run_length = 60000 + static_cast<std::size_t>(in.Number(8191));
      break;
  }
  std::string_view text = in.Rest();
  const std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(control >> 4) * text.size() / 15;
  std::string run(unit);
  if (run.empty()) run_length = 0;
  while (!run.empty() && run.size() < run_length) run += run;  // doubling: a few appends, not thousands
  run.resize(run_length);
  std::string file(text.substr(0, at));
  file += run;
  file += text.substr(at);
  return file;
}

inline void WriteFileBytes(const std::filesystem::path& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good(), "cannot write %s", name.c_str());
}

inline std::string ReadFileBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// One folder for the whole fuzzing process, made the current directory on
// first use and removed at exit; each input empties it first.
class FuzzFolder {
 public:
  static FuzzFolder& Enter() {
    static FuzzFolder folder;
    folder.Empty();
    return folder;
  }

  void Empty() {
    std::error_code ignored;
    std::filesystem::current_path(path_, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                   ignored);
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path path_;
};
