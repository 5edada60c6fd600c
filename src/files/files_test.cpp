#include "files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "os/run_error.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

using Lines = std::vector<std::string>;

Lines ReadAllLines(const char* name) {
  TextFileReader file(name, "Test");
  Lines lines;
  while (!file.AtEnd()) lines.push_back(file.ReadLine().Str());
  return lines;
}

std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

}  // namespace

// ---- reading by the text conventions ----

// A line keeps this many bytes: 255 characters of up to 4 bytes.
constexpr std::size_t kLine = TextLine::Capacity();

TEST(TextFileReader, LinesByTheTextConventions) {
  ScratchFolder folder;
  struct Case {
    const char* What;
    std::string Bytes;
    ::Lines Lines;
    std::optional<LineEnd> Style;
  };
  const std::string long_line(10000, 'x');
  const auto none = std::nullopt;
  const Case cases[] = {
      {"empty file", "", {}, none},
      {"CR LF line ends", "a\r\nb\r\n", {"a", "b"}, LineEnd::CrLf},
      {"LF line ends", "a\nb\n", {"a", "b"}, LineEnd::Lf},
      {"lone CR line ends", "a\rb\r", {"a", "b"}, LineEnd::Cr},
      {"last line without a line end", "a\r\nb", {"a", "b"}, LineEnd::CrLf},
      {"mixed: the first decides the style", "a\nb\r\nc\rd", {"a", "b", "c", "d"}, LineEnd::Lf},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}, LineEnd::Lf},
      {"empty lines", "a\r\n\r\n\rb", {"a", "", "", "b"}, LineEnd::CrLf},
      {"empty LF lines", "\n\na", {"", "", "a"}, LineEnd::Lf},
      {"CR LF at the end adds no line", "a\r\n\r\n", {"a", ""}, LineEnd::CrLf},
      {"a lone CR is one empty line", "\r", {""}, LineEnd::Cr},
      {"one line, no line end", "abc", {"abc"}, none},
      {"byte 26 mid-line", "ab\032cd\r\nef", {"ab"}, none},
      {"byte 26 at a line start", "a\n\032b\r\n", {"a"}, LineEnd::Lf},
      {"byte 26 right after a CR", "a\r\032\nb", {"a"}, LineEnd::Cr},
      {"byte 26 first", "\032abc", {}, none},
      {"a byte-order mark is no part of the text",
       "\xEF\xBB\xBF"
       "a\r\n\xEF\xBB\xBF",
       {"a", "\xEF\xBB\xBF"},
       LineEnd::CrLf},
      {"a file of nothing but the mark", "\xEF\xBB\xBF", {}, none},
      {"NUL bytes are characters", Bytes("a\0b\r\n\0", 6), {Bytes("a\0b", 3), Bytes("\0", 1)}, LineEnd::CrLf},
      {"long line cut, next line intact", long_line + "\r\nnext\r\n", {std::string(kLine, 'x'), "next"}, LineEnd::CrLf},
      {"long LF line cut", long_line + "\nnext", {std::string(kLine, 'x'), "next"}, LineEnd::Lf},
      {"line that fills the buffer exactly",
       std::string(kLine, 'y') + "\rz",
       {std::string(kLine, 'y'), "z"},
       LineEnd::Cr},
      {"byte 26 in the dropped rest of a line",
       std::string(kLine + 45, 'x') + "\032\r\nmore",
       {std::string(kLine, 'x')},
       none},
  };
  for (const Case& c : cases) {
    WriteBytes("text", c.Bytes);
    TextFileReader file("text", "Test");
    Lines lines;
    while (!file.AtEnd()) lines.push_back(file.ReadLine().Str());
    EXPECT_EQ(lines, c.Lines) << c.What;
    EXPECT_EQ(file.FirstLineEnd(), c.Style) << c.What;
  }
}

TEST(TextFileReader, LineEndsAcrossBlockBoundaries) {
  ScratchFolder folder;
  const std::size_t block = kTextBlockSize;
  std::string bytes;
  Lines expected;
  auto add = [&](const std::string& text, const char* line_end) {
    bytes += text;
    bytes += line_end;
    expected.push_back(text.substr(0, kLine));
  };
  // A line that runs up to the byte before `position`, where its line end starts.
  auto line_ending_at = [&](std::size_t position, const char* line_end) {
    add(std::string(position - bytes.size(), 'p'), line_end);
  };
  // CR the last byte of block 1, its LF the first of block 2.
  line_ending_at(block - 1, "\r\n");
  const char* const line_ends[] = {"\r\n", "\n", "\r"};
  for (int i = 0; i < 600; ++i) add("line " + std::to_string(i), line_ends[i % 3]);
  // A lone CR ends block 2; block 3 starts with an ordinary character.
  line_ending_at(2 * block - 1, "\r");
  add("after a lone CR", "\r\n");
  // An LF that opens block 4 after an ordinary character ends that line.
  line_ending_at(3 * block, "\n");
  add("after an LF", "\r\n");
  // A CR ends block 4 and another CR opens block 5: an empty line.
  line_ending_at(4 * block - 1, "\r");
  add("", "\r\n");
  add("end", "");
  WriteBytes("big", bytes);
  EXPECT_EQ(ReadAllLines("big"), expected);
}

TEST(TextFileReader, FileEndingWithCrLfAtABlockBoundaryHasNoExtraLine) {
  ScratchFolder folder;
  // The CR ends block 1 and the LF is the whole of block 2.
  WriteBytes("a", std::string(kTextBlockSize - 1, 'a') + "\r\n");
  EXPECT_EQ(ReadAllLines("a"), (Lines{std::string(kLine, 'a')}));
  // The file is exactly one block and ends with its CR.
  WriteBytes("b", std::string(kTextBlockSize - 1, 'b') + "\r");
  EXPECT_EQ(ReadAllLines("b"), (Lines{std::string(kLine, 'b')}));
  // Byte 26 opens block 2.
  WriteBytes("c", std::string(kTextBlockSize - 1, 'c') + "\r\032after");
  EXPECT_EQ(ReadAllLines("c"), (Lines{std::string(kLine, 'c')}));
}

TEST(TextFileReader, OpenErrors) {
  ScratchFolder folder;
  std::filesystem::create_directory("folder");
  EXPECT_EQ(ErrorCodeOf([] { TextFileReader("missing.txt", "Test"); }), 2);
  EXPECT_EQ(ErrorCodeOf([] { TextFileReader("nofolder/x.txt", "Test"); }), 2);
  EXPECT_EQ(ErrorCodeOf([] { TextFileReader("", "Test"); }), 2);
  EXPECT_EQ(ErrorCodeOf([] { TextFileReader("folder", "Test"); }), 5);
  try {
    TextFileReader("missing.txt", "ReadConfigFile");
    FAIL() << "nothing thrown";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Location.View(), "ReadConfigFile (missing.txt)");
  }
}

TEST(TextFiles, APathIsOpenedExactlyAsGivenAndOfAnyLength) {
  ScratchFolder folder;
  std::filesystem::create_directory("tags");
  WriteBytes("tags/fun.txt", "one\r\ntwo");
  WriteBytes("back\\slash.txt", "three");
  EXPECT_EQ(ErrorCodeOf([] { ReadAllLines("TAGS/FUN.TXT"); }), 2);
  EXPECT_EQ(ErrorCodeOf([] { ReadAllLines("tags\\fun.txt"); }), 2);
  EXPECT_EQ(ReadAllLines("back\\slash.txt"), (Lines{"three"}));
  EXPECT_FALSE(FileExists("TAGS/FUN.TXT"));
  EXPECT_EQ(ErrorCodeOf([] { TextFileAppender("Tags/fun.txt", "Test"); }), 2);
  EXPECT_EQ(ErrorCodeOf([] { ByteFile("tags/FUN.TXT", "Test", ByteAccess::Read); }), 2);

  // Names past 80 and past 255 characters: a folder chain of 4,000 bytes
  // opens; a component longer than the system allows is "not found".
  std::string deep = ".";
  while (deep.size() < 3700) {
    deep.append("/").append(200, 'd');
    std::filesystem::create_directory(deep);
  }
  std::string long_path = deep;
  long_path.append("/").append(4000 - deep.size() - 1, 'f');
  ASSERT_EQ(long_path.size(), 4000u);
  for (const std::string& name : {std::string(81, 'n'), std::string(255, 'n'), long_path}) {
    WriteBytes(name, "long\n");
    EXPECT_TRUE(FileExists(name)) << name.size();
    EXPECT_EQ(ReadAllLines(name.c_str()), (Lines{"long"})) << name.size();
  }
  const std::string too_long(256, 'n');
  EXPECT_FALSE(FileExists(too_long));
  EXPECT_EQ(ErrorCodeOf([&] { TextFileReader(too_long, "Test"); }), 2);
  EXPECT_EQ(ErrorCodeOf([&] { CheckWritable(too_long, "Test"); }), 2);
}

TEST(TextFileReader, UnreadableFileIsAccessDenied) {
  ScratchFolder folder;
  WriteBytes("secret", "x");
  chmod("secret", 0000);
  int status = RunUnprivileged([] { return ErrorCodeOf([] { TextFileReader("secret", "Test"); }); });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
}

TEST(TextFiles, PipesAndDevicesAreRefusedAtTheOpenAndNeverBlock) {
  ScratchFolder folder;
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  // In a child each: were an open or a read to block or run forever, the
  // child's alarm ends it and the status is -1. A pipe nobody reads would
  // swallow an appended tagline; /dev/zero would feed one endless line.
  for (const char* name : {"pipe", "zero", "/dev/null"}) {
    EXPECT_EQ(RunInChild([name] { return ErrorCodeOf([name] { ReadAllLines(name); }); }), 5) << name;
    EXPECT_EQ(RunInChild([name] { return ErrorCodeOf([name] { TextFileAppender(name, "Test").Write("x"); }); }), 5)
        << name;
  }
}

TEST(TextFileReader, FailedReadIsDiskReadError) {
  // The process's own memory as a file: it opens like any file, and reading
  // its unmapped first page fails with an I/O error.
  int code = ErrorCodeOf([] {
    TextFileReader file("/proc/self/mem", "Test");
    while (!file.AtEnd()) file.ReadLine();
  });
  if (code == 5 || code == 2) GTEST_SKIP() << "no access to /proc/self/mem here";
  EXPECT_EQ(code, 100);
}

TEST(TextFiles, NeitherReadingNorAppendingHoldsTheFileInMemory) {
  ScratchFolder folder;
  std::ofstream clear_refs("/proc/self/clear_refs");
  if (!clear_refs) GTEST_SKIP() << "no peak-memory reset here";
  auto peak_kib = [] {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
      if (key == "VmHWM:") {
        status >> value;
        return value;
      }
      status.ignore(1 << 12, '\n');
    }
    return -1L;
  };
  // A sparse file: 128 MiB of NUL bytes, one line, costs the disk nothing.
  constexpr off_t kSize = 128L << 20;
  {
    int fd = open("huge", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    close(fd);
  }
  clear_refs << "5" << std::flush;
  const long before = peak_kib();
  ASSERT_GT(before, 0);
  {
    TextFileReader file("huge", "Test");
    ASSERT_FALSE(file.AtEnd());
    EXPECT_EQ(file.ReadLine().size(), TextLine::Capacity());
    EXPECT_TRUE(file.AtEnd());
  }
  {
    TextFileAppender file("huge", "Test");
    file.Write("end");
    file.Close();
  }
  EXPECT_EQ(std::filesystem::file_size("huge"), static_cast<std::uintmax_t>(kSize) + 3);
  EXPECT_LT(peak_kib() - before, 16 * 1024) << "KiB of peak memory grew while reading 128 MiB";
}

// A read of an ordinary file never asks its watch; a long one asks it after
// every kReadWatchEvery bytes, in ReadLine and in ReadLastNonEmptyLine alike.
TEST(TextFileReader, AsksItsWatchOnlyDuringLongReads) {
  struct CountingWatch : ReadWatch {
    bool WhileReading() override {
      ++Asked;
      return true;
    }
    int Asked = 0;
  };
  ScratchFolder folder;
  const std::string lines = std::string(kReadWatchEvery - 100, 'a') + "\r\nlast\r\n";
  {
    std::ofstream("small") << lines;
    CountingWatch watch;
    TextFileReader file("small", "Test", &watch);
    while (!file.AtEnd()) file.ReadLine();
    EXPECT_EQ(watch.Asked, 0);
  }
  {
    std::ofstream("long") << lines << lines << lines;
    CountingWatch watch;
    TextFileReader file("long", "Test", &watch);
    while (!file.AtEnd()) file.ReadLine();
    EXPECT_EQ(watch.Asked, 2);
    CountingWatch last_line_watch;
    EXPECT_EQ(TextFileReader("long", "Test", &last_line_watch).ReadLastNonEmptyLine().View(), "last");
    EXPECT_EQ(last_line_watch.Asked, 2);
  }
}

// ---- appending ----

TEST(TextFileAppender, CutsAtTheFirstByte26WithinTheLast128Bytes) {
  ScratchFolder folder;
  auto with_26_at = [](std::string bytes, std::initializer_list<std::size_t> positions) {
    for (std::size_t p : positions) bytes[p] = '\032';
    return bytes;
  };
  const std::string plain(200, 'm');
  struct Case {
    const char* What;
    std::string Before;
    std::string After;
  };
  const Case cases[] = {
      {"no byte 26", plain, plain + "XY"},
      {"byte 26 exactly 128 bytes from the end", with_26_at(plain, {72}), plain.substr(0, 72) + "XY"},
      {"byte 26 129 bytes from the end stays", with_26_at(plain, {71}), with_26_at(plain, {71}) + "XY"},
      {"several: the first within the window", with_26_at(plain, {100, 150, 199}), plain.substr(0, 100) + "XY"},
      {"one before the window, one within", with_26_at(plain, {50, 150}),
       with_26_at(plain, {50}).substr(0, 150) + "XY"},
      {"byte 26 last", with_26_at(plain, {199}), plain.substr(0, 199) + "XY"},
      {"short file", "ab\032cd", "abXY"},
      {"only byte 26", "\032", "XY"},
      {"empty file", "", "XY"},
  };
  for (const Case& c : cases) {
    WriteBytes("message", c.Before);
    {
      TextFileAppender file("message", "Test");
      file.Write("XY");
      file.Close();
    }
    EXPECT_EQ(ReadBytes("message"), c.After) << c.What;
  }
}

TEST(TextFileAppender, WriteLineEndsWithTheLineEndGiven) {
  ScratchFolder folder;
  WriteBytes("MSG.TMP", "text\r\n");
  {
    TextFileAppender file("MSG.TMP", "Test");
    file.WriteLine("sig", LineEnd::CrLf);
    file.WriteLine("", LineEnd::Lf);
    file.WriteLine("cr", LineEnd::Cr);
    file.Write("... +tag+");
    file.Close();
  }
  EXPECT_EQ(ReadBytes("MSG.TMP"), "text\r\nsig\r\n\ncr\r... +tag+");
}

// All or nothing: an append that is not closed (an exception on its way) or
// whose write fails (here past the file size limit, as under `ulimit -f`)
// leaves the message byte for byte as it was, the bytes a byte 26 cut took
// off included.
TEST(TextFileAppender, AFailedOrUnfinishedAppendPutsTheFileBack) {
  ScratchFolder folder;
  const std::string message = std::string(3000, 'm') + "\r\n\x1a" + "after the end\r\n";
  WriteBytes("MSG.TMP", message);
  {
    TextFileAppender file("MSG.TMP", "Test");
    file.WriteLine("half a signature", LineEnd::CrLf);
  }
  EXPECT_EQ(ReadBytes("MSG.TMP"), message);

  const int status = RunInChild([] {
    const rlimit limit{4096, 4096};
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) return kChildCannotRestrict;
    return ErrorCodeOf([] {
      TextFileAppender file("MSG.TMP", "Test");
      for (int i = 0; i < 100; ++i) file.WriteLine("a signature line of some length", LineEnd::CrLf);
      file.Close();
    });
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 101);
  EXPECT_EQ(ReadBytes("MSG.TMP"), message);
}

TEST(TextFileAppender, StyleAndLineStartOfTheBytesBeforeTheAppendPoint) {
  ScratchFolder folder;
  const std::size_t block = kTextBlockSize;
  struct Case {
    const char* What;
    std::string Bytes;
    std::optional<LineEnd> Style;
    bool AtLineStart;
  };
  // Byte 26 is the first of the 128-byte cut window, so the append point is there.
  auto cut_at_window_start = [](char before) {
    return std::string(300, 'x') + before + "\032" + std::string(127, 'y');
  };
  const Case cases[] = {
      {"empty", "", std::nullopt, true},
      {"CR LF", "a\r\nb", LineEnd::CrLf, false},
      {"LF", "a\nb\r\n", LineEnd::Lf, true},
      {"lone CR", "a\rb\r\n", LineEnd::Cr, true},
      {"LF CR is an LF first", "a\n\rb", LineEnd::Lf, false},
      {"no line end", "abc", std::nullopt, false},
      {"CR right before the append point is a lone CR", "abc\r", LineEnd::Cr, true},
      {"CR before a cut byte 26", "abc\r\032\n", LineEnd::Cr, true},
      {"cut to nothing", "\032abc\r\n", std::nullopt, true},
      {"CR LF split over two blocks", std::string(block - 1, 'p') + "\r\nq", LineEnd::CrLf, false},
      {"lone CR at a block end", std::string(block - 1, 'p') + "\rq\n", LineEnd::Cr, true},
      {"first line end in a later block", std::string(3 * block, 'p') + "\n", LineEnd::Lf, true},
      // The cut leaves the append point at the window's first byte; the byte before it counts.
      {"CR before a cut at the window's start", cut_at_window_start('\r'), LineEnd::Cr, true},
      {"character before a cut at the window's start", cut_at_window_start('z'), std::nullopt, false},
      // Too early to be cut, it still ends the text: no line end after it is the style.
      {"a byte 26 before the window", "a\032" + std::string(200, 'b') + "\r\nc", std::nullopt, false},
  };
  for (const Case& c : cases) {
    WriteBytes("MSG.TMP", c.Bytes);
    TextFileAppender file("MSG.TMP", "Test");
    EXPECT_EQ(file.LineEndStyle(), c.Style) << c.What;
    EXPECT_EQ(file.AtLineStart(), c.AtLineStart) << c.What;
  }
}

TEST(TextFileAppender, OpenErrors) {
  ScratchFolder folder;
  std::filesystem::create_directory("folder");
  EXPECT_EQ(ErrorCodeOf([] { TextFileAppender("missing.tmp", "Test"); }), 2);
  EXPECT_EQ(ErrorCodeOf([] { TextFileAppender("folder", "Test"); }), 5);
  EXPECT_FALSE(std::filesystem::exists("missing.tmp"));  // appending creates nothing
}

TEST(TextFileAppender, ReadOnlyFileIsAccessDeniedAndUnchanged) {
  ScratchFolder folder;
  WriteBytes("msg.tmp", "text\032");
  chmod("msg.tmp", 0444);
  int status = RunUnprivileged([] {
    return ErrorCodeOf([] {
      TextFileAppender file("msg.tmp", "Test");
      file.Write("x");
    });
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(ReadBytes("msg.tmp"), "text\032");
}

TEST(TextFileAppender, FullDiskIsWriteErrorAndLeavesTheFileAsItWas) {
  ScratchFolder folder;
  std::filesystem::create_directory("disk");
  // Run in a child with its own small tmpfs; the child checks the file itself,
  // since the mount is gone when it ends. 0 means all went as it should.
  int status = RunWithSmallDisk("disk", "size=16k", [] {
    WriteBytes("disk/msg.tmp", "old\r\n\x1atail");
    const std::string big(64 * 1024, 's');
    int code = ErrorCodeOf([&] {
      TextFileAppender file("disk/msg.tmp", "Test");
      file.WriteLine("first", LineEnd::CrLf);
      file.Write(big);
    });
    if (code != 101) return 1;
    if (ReadBytes("disk/msg.tmp") != "old\r\n\x1atail") return 2;
    return 0;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 0);
}

// ---- bytes ----

TEST(ByteFile, SizeReadAtAndTruncate) {
  ScratchFolder folder;
  WriteBytes("msg.tmp", "hello\r\n");
  {
    ByteFile file("msg.tmp", "Test", ByteAccess::ReadWrite);
    EXPECT_EQ(file.Size(), 7);
    char tail[2];
    file.ReadAt(5, tail, 2);
    EXPECT_EQ(std::string(tail, 2), "\r\n");
    file.Truncate(5);
    EXPECT_EQ(file.Size(), 5);
    EXPECT_EQ(ErrorCodeOf([&] { file.ReadAt(4, tail, 2); }), 100);  // past the end
    file.Close();
  }
  EXPECT_EQ(ReadBytes("msg.tmp"), "hello");
}

TEST(ByteFile, OpenErrors) {
  ScratchFolder folder;
  std::filesystem::create_directory("folder");
  for (ByteAccess access : {ByteAccess::Read, ByteAccess::ReadWrite}) {
    EXPECT_EQ(ErrorCodeOf([=] { ByteFile("missing.tmp", "Test", access); }), 2);
    EXPECT_EQ(ErrorCodeOf([=] { ByteFile("folder", "Test", access); }), 5);
  }
  // A read-only file opens for reading, and is refused for writing.
  WriteBytes("msg.tmp", "no line end");
  chmod("msg.tmp", 0444);
  int status = RunUnprivileged([] {
    int read_only = ErrorCodeOf([] { ByteFile("msg.tmp", "Test", ByteAccess::Read).Size(); });
    int read_write = ErrorCodeOf([] { ByteFile("msg.tmp", "Test", ByteAccess::ReadWrite); });
    return read_only * 10 + read_write;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
}

TEST(CheckWritable, OpensForWritingAndChangesNothing) {
  ScratchFolder folder;
  std::filesystem::create_directory("folder");
  WriteBytes("msg.tmp", "text\032");
  EXPECT_EQ(ErrorCodeOf([] { CheckWritable("msg.tmp", "Test"); }), 0);
  EXPECT_EQ(ReadBytes("msg.tmp"), "text\032");
  EXPECT_EQ(ErrorCodeOf([] { CheckWritable("missing.tmp", "Test"); }), 2);
  EXPECT_FALSE(std::filesystem::exists("missing.tmp"));
  EXPECT_EQ(ErrorCodeOf([] { CheckWritable("folder", "Test"); }), 5);
  chmod("msg.tmp", 0444);
  int status = RunUnprivileged([] { return ErrorCodeOf([] { CheckWritable("msg.tmp", "Test"); }); });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
}

// ---- existence ----

TEST(FileExists, OnlyRegularFilesThatCanBeOpened) {
  ScratchFolder folder;
  namespace fs = std::filesystem;
  WriteBytes("tagfile.txt", "x");
  WriteBytes("ro.txt", "x");
  chmod("ro.txt", 0444);
  fs::create_directory("folder");
  fs::create_symlink("tagfile.txt", "link.txt");
  fs::create_symlink("nowhere", "dead.txt");
  fs::create_symlink("folder", "dirlink");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  struct Case {
    const char* Name;
    bool Exists;
  };
  const Case cases[] = {{"tagfile.txt", true}, {"TAGFILE.TXT", false}, {"ro.txt", true},
                        {"link.txt", true},    {"missing.txt", false}, {"", false},
                        {"folder", false},     {"dead.txt", false},    {"dirlink", false},
                        {"pipe", false},       {"/dev/null", false}};
  // In a child: were the FIFO opened, the child would block until its alarm.
  for (const Case& c : cases)
    EXPECT_EQ(RunInChild([&] { return FileExists(c.Name) ? 1 : 0; }), c.Exists ? 1 : 0) << c.Name;
}

TEST(FileExists, ReadOnlyCountsUnreadableDoesNot) {
  ScratchFolder folder;
  WriteBytes("ro.txt", "x");
  chmod("ro.txt", 0444);
  WriteBytes("secret.txt", "x");
  chmod("secret.txt", 0000);
  int status = RunUnprivileged([] { return (FileExists("ro.txt") ? 1 : 0) + (FileExists("secret.txt") ? 2 : 0); });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 1);
}
