#include "tagging/tag_message.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "os/run_error.h"
#include "store/recent_file.h"
#include "support/child_process.h"
#include "support/run_settings.h"
#include "support/scratch_folder.h"
#include "support/scripted_backend.h"

namespace {

// What a stand-in browser saw when a level called it.
struct BrowseCall {
  std::string Tagfile;
  std::string Message;
  int Depth;
  bool Done;
  // True when the search and input buffers are empty and no list is loaded, as in a state no level
  // has used yet.
  bool BuffersEmpty;
};

class TagMessageTest : public testing::Test {
 protected:
  TagMessageTest() { UseBuiltInSettings(run_); }

  void Set(std::string_view key, std::string_view value) { SetSetting(run_, key, value); }

  // A browse step that records its call and returns `tagline`.
  BrowseStep Choose(std::string tagline) {
    // The tagline is captured by value because the step is called after Choose has returned. The
    // type is written ::Run since testing::Test has a member function named Run that would hide
    // it.
    return [this, tagline](::Run& r, BrowserState& state, const NestedLevel&) {
      Record(r, state);
      return Tagline{TaglineText(tagline)};
    };
  }
  void Record(const ::Run& r, const BrowserState& state) {
    // Copied out at once: the BrowserState is a local of TagMessage and is gone when that level
    // returns.
    calls_.push_back({state.TagfileName, state.MessagePath, r.NestingDepth, r.DoneFlag,
                      state.SearchInput.empty() && state.SearchText.empty() && state.NewLine.empty() && !state.List});
  }

  // Tags MSG.TMP holding `message` with `tagline`; returns the message after.
  std::string Tag(const std::string& message, const std::string& tagline) {
    WriteBytes("MSG.TMP", message);
    TagMessage(run_, "TAGFILE.TXT", "MSG.TMP", Choose(tagline));
    return ReadBytes("MSG.TMP");
  }

  ScratchFolder folder_;
  // Must stay declared before run_, which is constructed from it.
  ScriptedBackend backend_;
  ::Run run_{backend_};
  std::vector<BrowseCall> calls_;
};

TEST(TmpExtension, FromTheFirstDotOfTheNameCutToFourCharacters) {
  // The name starts after the last separator, so "D:.TMP:MSG" leaves "MSG" with no dot at all. The
  // first dot then counts: "A.B.TMP" gives ".B.T", while "MSG.TMPX" and "MSG.TMP.OLD" are both cut
  // to ".TMP".
  const std::pair<const char*, bool> cases[] = {
      {"MSG.TMP", true},
      {"msg.tmp", false},
      {"MSG.Tmp", false},
      {"C:\\MAIL\\MSG.TMP", true},
      {"/home/me/.cache/mail/MSG.TMP", true},
      {"MSG.TMP.OLD", true},
      {"MSG.TMPX", true},
      {"A.B.TMP", false},
      {".TMP", true},
      {"MSG.TM", false},
      {"MSG.", false},
      {"MSG", false},
      {"dir.TMP\\MSG", false},
      {"dir.TMP/MSG", false},
      {"D:.TMP:MSG", false},
      {"D:MSG.TMP", true},
      {"mail.d/MSG.TMP", true},
      {"mail.d\\MSG.TMP", true},
      {"MSG.TMP/", false},
      {"", false},
      {"/?", false},
  };
  for (const auto& [path, tagged] : cases) EXPECT_EQ(HasTmpExtension(path), tagged) << "'" << path << "'";
}

TEST_F(TagMessageTest, AppendsTheTaglineLineWithMarksAndClosingDot) {
  Set(kMarkSign, "+");
  // Four blanks still produce a line, "... ++", because emptiness is tested before the blanks are
  // trimmed. The dot needs fewer than 80 characters after trimming: 79 x's and ")" make 80 and get
  // none, 78 and ")" make 79 and get one.
  const std::pair<std::string, std::string> cases[] = {
      {"Never trust a smiling cat", "... +Never trust a smiling cat+"},
      {"Back in five minutes (maybe)", "... +Back in five minutes (maybe).+"},
      {"    ", "... ++"},
      {"Ends with a full stop.", "... +Ends with a full stop.+"},
      {"  padded on both sides  ", "... +padded on both sides+"},
      {"  inner   blanks stay ", "... +inner   blanks stay+"},
      {"<grin>", "... +<grin>.+"},
      {"a star*", "... +a star*.+"},
      {"trailing blanks then )   ", "... +trailing blanks then ).+"},
      {"\tleading tab stays", "... +\tleading tab stays+"},
      {std::string(79, 'x') + ")", "... +" + std::string(79, 'x') + ")+"},  // the dot falls off at 80
      {std::string(78, 'x') + ")", "... +" + std::string(78, 'x') + ").+"},
  };
  for (const auto& [tagline, line] : cases) {
    SCOPED_TRACE(tagline);
    // Left set by the case before, it would make TagMessage return without writing.
    run_.DoneFlag = false;
    calls_.clear();
    EXPECT_EQ(Tag("Hello\r\n", tagline), "Hello\r\n" + line);
    EXPECT_TRUE(run_.DoneFlag);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(run_.NestingDepth, 0);
  }
}

TEST_F(TagMessageTest, MarkAndClosingCharactersAreReadAsStoredUpperCased) {
  Set(kMarkSign, "x");
  Set(kClosingDotNeeded, "x!");
  // The closing set is held as "X!", so the final "x" of "relax" does not match and gets no dot,
  // while the "X" of "RELAX" does.
  EXPECT_EQ(Tag("", "relax"), "... XrelaxX");
  run_.DoneFlag = false;
  EXPECT_EQ(Tag("", "RELAX"), "... XRELAX.X");
  run_.DoneFlag = false;
  EXPECT_EQ(Tag("", "wow!"), "... Xwow!.X");
  run_.DoneFlag = false;
  // Setting the closing characters replaces the whole set, so ")" no longer brings a dot.
  EXPECT_EQ(Tag("", "(maybe)"), "... X(maybe)X");

  Set(kMarkSign, "");
  run_.DoneFlag = false;
  EXPECT_EQ(Tag("", "no marks"), "... no marks");
  Set(kSignature, "");
  // A mark may be longer than one character; it is written whole on both sides.
  Set(kMarkSign, "<<");
  Set(kClosingDotNeeded, "");
  run_.DoneFlag = false;
  EXPECT_EQ(Tag("", "(maybe)"), "... <<(maybe)<<");
}

// Take "No line end" with the signature "-- \nBob\n": the message has no style, so the signature's
// LF is used, first to close the open line and then after each signature line. A signature of
// "\r\n" is one empty line, an empty file is none, and reading stops at byte 26. A line of 300
// characters is cut to 255.
TEST_F(TagMessageTest, SignatureLinesComeFirstEachWithALineEnd) {
  Set(kSignature, "sig.txt");  // stored as SIG.TXT, found without regard to case
  // The line ends written are the message's, else the signature's, else CR LF.
  struct Case {
    std::string Message;
    std::string Signature;
    std::string After;  // the message after tagging with "Hi"
  } cases[] = {
      {"Hello\r\n", "-- \r\nBob", "Hello\r\n-- \r\nBob\r\n... *Hi*"},
      {"Hello\r\n", "-- \r\nBob\r\n", "Hello\r\n-- \r\nBob\r\n... *Hi*"},
      {"Hello\r\n", "-- \rBob\r", "Hello\r\n-- \r\nBob\r\n... *Hi*"},
      {"Hello\r\n", "one\ntwo\n", "Hello\r\none\r\ntwo\r\n... *Hi*"},
      {"Hello\n", "-- \r\nBob\r\n", "Hello\n-- \nBob\n... *Hi*"},
      {"Hello\rBye\r", "-- \nBob", "Hello\rBye\r-- \rBob\r... *Hi*"},
      {"", "-- \nBob", "-- \nBob\n... *Hi*"},
      {"", "-- \r\nBob", "-- \r\nBob\r\n... *Hi*"},
      {"", "Bob", "Bob\r\n... *Hi*"},
      {"No line end", "-- \nBob\n", "No line end\n-- \nBob\n... *Hi*"},
      {"No line end", "Bob", "No line end\r\nBob\r\n... *Hi*"},
      {"Hello\r\n", "\r\n", "Hello\r\n\r\n... *Hi*"},
      {"Hello\r\n", "", "Hello\r\n... *Hi*"},
      {"Hello\r\n", "Bob\r\n\x1agarbage", "Hello\r\nBob\r\n... *Hi*"},
      {"Hello\n", std::string(300, 's') + "\nBob", "Hello\n" + std::string(255, 's') + "\nBob\n... *Hi*"},
  };
  for (const Case& c : cases) {
    // PrintToString escapes CR, LF and byte 26, which would otherwise be lost in the failure text.
    SCOPED_TRACE(testing::PrintToString(c.Message) + " " + testing::PrintToString(c.Signature));
    WriteBytes("sig.txt", c.Signature);
    run_.DoneFlag = false;
    EXPECT_EQ(Tag(c.Message, "Hi"), c.After);
    // The signature is only read, so a missing final line end or text after byte 26 stays in its
    // file.
    EXPECT_EQ(ReadBytes("sig.txt"), c.Signature);
  }
}

TEST_F(TagMessageTest, NamedSignatureThatCannotBeReadIsNoSignature) {
  Set(kSignature, "missing.txt");
  EXPECT_EQ(Tag("Hello\r\n", "Hi"), "Hello\r\n... *Hi*");
  // A folder under the configured name has to end the same way as a missing file, not as an error.
  std::filesystem::create_directory("sigdir");
  Set(kSignature, "sigdir");
  run_.DoneFlag = false;
  EXPECT_EQ(Tag("Hello\r\n", "Hi"), "Hello\r\n... *Hi*");
}

TEST_F(TagMessageTest, TheMessageItselfIsNoSignature) {
  WriteBytes("MSG.TMP", "");
  std::filesystem::create_symlink("MSG.TMP", "sig.txt");
  std::filesystem::create_hard_link("MSG.TMP", "hard.txt");
  // The message under its own name, through a symbolic link and through a hard link. Comparing
  // names would miss both links; ReadSignature compares the files themselves.
  for (const char* signature : {"msg.tmp", "sig.txt", "hard.txt"}) {
    SCOPED_TRACE(signature);
    Set(kSignature, signature);
    // Should the copy ever run away again, a file size limit stops it.
    int status = RunInChild([this] {
      // Ignoring the signal turns a write past the limit into an ordinary write error, which
      // ErrorCodeOf can report, instead of the death of the child.
      signal(SIGXFSZ, SIG_IGN);
      // 1 MiB for both the soft and the hard limit. It is set in the child, so the test process
      // keeps its own.
      rlimit limit{1 << 20, 1 << 20};
      setrlimit(RLIMIT_FSIZE, &limit);
      return ErrorCodeOf([this] { Tag("Hello\r\n", "Hi"); });
    });
    EXPECT_EQ(status, 0);
    // The child shares the folder but has its own copy of run_. The parent therefore sees the
    // written file while its DoneFlag is still false, and the loop needs no reset.
    std::string after = ReadBytes("MSG.TMP");
    // A runaway message is reported by size only, to keep up to a mebibyte of text out of the log.
    if (after.size() > 100) {
      ADD_FAILURE() << "the message grew to " << after.size() << " bytes";
    } else {
      EXPECT_EQ(after, "Hello\r\n... *Hi*");
    }
  }
}

TEST_F(TagMessageTest, TheTaglineLineStartsALineOfItsOwnInTheMessagesStyle) {
  // Without a signature: one line end in the message's style goes in first
  // when its last line has none; an empty message gets none.
  const std::pair<std::string, std::string> cases[] = {
      {"", "... *Hi*"},
      {"Hello\r\n", "Hello\r\n... *Hi*"},
      {"Hello\n", "Hello\n... *Hi*"},
      {"Hello\r", "Hello\r... *Hi*"},
      {"No line end", "No line end\r\n... *Hi*"},
      {"Hello\r\nno line end", "Hello\r\nno line end\r\n... *Hi*"},
      {"Hello\nno line end", "Hello\nno line end\n... *Hi*"},
      {"Hello\rno line end", "Hello\rno line end\r... *Hi*"},
      // After the byte-26 cut, the bytes before the append point decide.
      {"Hello\n\x1a" + std::string(100, 'j') + "\x1a", "Hello\n... *Hi*"},
      {"Hello\nlast\x1a", "Hello\nlast\n... *Hi*"},
      {"\x1a", "... *Hi*"},
  };
  // A message of byte 26 alone is cut to nothing and then counts as empty, so no line end goes in
  // before the tagline.
  for (const auto& [message, after] : cases) {
    SCOPED_TRACE(testing::PrintToString(message));
    run_.DoneFlag = false;
    EXPECT_EQ(Tag(message, "Hi"), after);
  }
  // A byte 26 further back than 128 bytes is text the reader cannot see,
  // but the append keeps it and writes at the end.
  WriteBytes("sig.txt", "-- Bob");
  Set(kSignature, "SIG.TXT");
  run_.DoneFlag = false;
  // Byte 26 stands 201 bytes before the end here. The CR LF of the first line still sets the style
  // for everything appended.
  std::string far_back = "Hello\r\n\x1a" + std::string(200, 'j');
  EXPECT_EQ(Tag(far_back, "Hi"), far_back + "\r\n-- Bob\r\n... *Hi*");
}

// A level can stop at the extension, at the tagged check or at an empty tagline. Only the last of
// these comes after the browse step, which is what Browsed tells apart.
TEST_F(TagMessageTest, LeavesTheMessageAloneWhenThereIsNothingToWrite) {
  struct Case {
    const char* Name;
    const char* Path;
    std::string Content;
    const char* Tagline;
    bool Browsed;
    // Can differ from Content without any tagging: the tagged check itself cuts the line end after
    // an old tagline.
    std::string After;
  } cases[] = {
      {"not .TMP", "MSG.TXT", "Hello\r\n", "Hi", false, "Hello\r\n"},
      {"lower-case extension", "msg.tmp", "Hello\r\n", "Hi", false, "Hello\r\n"},
      {"extension .B.T", "A.B.TMP", "Hello\r\n", "Hi", false, "Hello\r\n"},
      {"already tagged", "MSG.TMP", "Hello\r\n... *old*", "Hi", false, "Hello\r\n... *old*"},
      {"tagged, CR LF cut", "MSG.TMP", "Hello\r\n... *old*\r\n", "Hi", false, "Hello\r\n... *old*"},
      {"browser aborted", "MSG.TMP", "Hello\r\n", "", true, "Hello\r\n"},
      {"aborted, byte 26 kept", "MSG.TMP", "Hello\r\n\x1a", "", true, "Hello\r\n\x1a"},
      {"second extension", "MSG.TMP.OLD", "Hello\r\n", "Hi", true, "Hello\r\n... *Hi*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(c.Path, c.Content);
    calls_.clear();
    run_.DoneFlag = false;
    TagMessage(run_, "TAGFILE.TXT", c.Path, Choose(c.Tagline));
    EXPECT_EQ(calls_.size(), c.Browsed ? 1u : 0u);
    EXPECT_EQ(ReadBytes(c.Path), c.After);
    // A changed file alone does not prove that a tagline was written, because of that cut, so the
    // case must have browsed as well.
    EXPECT_EQ(run_.DoneFlag, c.After != c.Content && c.Browsed);
    EXPECT_EQ(run_.NestingDepth, 0);
    std::filesystem::remove(c.Path);
  }
  // Paths without the extension are never opened, so a missing one is no error.
  calls_.clear();
  // In the last path ".TMP" belongs to the folder; the name itself is "MSG".
  for (const char* path : {"", "/?", "missing.txt", "/nonexistent/dir.TMP/MSG"}) {
    TagMessage(run_, "TAGFILE.TXT", path, Choose("Hi"));
    EXPECT_TRUE(calls_.empty()) << path;
  }
}

TEST_F(TagMessageTest, TheBrowserGetsAFreshStateForThisLevel) {
  WriteBytes("MSG.TMP", "Hello\r\n");
  TagMessage(run_, "c:\\tags\\Fun.txt", "MSG.TMP", Choose(""));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].Tagfile, "c:\\tags\\Fun.txt");
  EXPECT_EQ(calls_[0].Message, "MSG.TMP");
  EXPECT_EQ(calls_[0].Depth, 1);
  EXPECT_FALSE(calls_[0].Done);
  EXPECT_TRUE(calls_[0].BuffersEmpty);
}

TEST_F(TagMessageTest, TheMessagePathIsUsedWholeAndExactlyAsGiven) {
  // A message path of 88 characters beside the file its first 80 name.
  const std::string name_88 = std::string(76, 'M') + ".TMP" + "-cut-off";
  WriteBytes(name_88.substr(0, 80), "rival\r\n");
  // A case variant of the message beside it.
  WriteBytes("msg.TMP", "rival\r\n");
  std::string deep = ".";
  // Each round adds 201 characters, so 19 rounds take the path from 1 to 3820. Folders are made
  // one by one because create_directory creates just the last component.
  while (deep.size() < 3700) {
    deep.append("/").append(200, 'd');
    std::filesystem::create_directory(deep);
  }
  std::string path_4000 = deep;
  // The file name comes to 180 characters, within the 255 a Linux name may have, and the whole
  // path stays below the system's limit of 4096.
  path_4000.append("/").append(4000 - deep.size() - 12, 'm').append(".TMP.MSG.TMP");
  // 251 + 4 makes 255, the longest file name Linux file systems commonly allow; the 256 of the
  // error case below are one too many.
  for (const std::string& path : {name_88, std::string(251, 'M') + ".TMP", path_4000, std::string("MSG.TMP")}) {
    SCOPED_TRACE(path.size());
    WriteBytes(path, "Hello\r\n");
    calls_.clear();
    run_.DoneFlag = false;
    TagMessage(run_, "TAGFILE.TXT", path, Choose("Hi"));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].Message, path);
    EXPECT_EQ(ReadBytes(path), "Hello\r\n... *Hi*");
  }
  EXPECT_EQ(ReadBytes(name_88.substr(0, 80)), "rival\r\n");
  EXPECT_EQ(ReadBytes("msg.TMP"), "rival\r\n");
  // Missing as written is missing, whatever case variant exists; longer than
  // the system allows is missing too.
  std::filesystem::remove("MSG.TMP");
  // Error 2 rather than a tagged "msg.TMP" shows that no search without regard to case is made for
  // the message.
  EXPECT_EQ(ErrorCodeOf([this] { TagMessage(run_, "TAGFILE.TXT", "MSG.TMP", Choose("Hi")); }), 2);
  EXPECT_EQ(ErrorCodeOf([this] { TagMessage(run_, "TAGFILE.TXT", std::string(252, 'M') + ".TMP", Choose("Hi")); }), 2);
  EXPECT_EQ(ReadBytes("msg.TMP"), "rival\r\n");
}

// A stand-in for the browser of a nested chain: the outer level opens the
// inner tagfile through `nested`; the inner level answers `inner_tagline`.
class NestedTagging : public TagMessageTest {
 protected:
  // The same step serves both levels: `nested` calls TagMessage with it again, and the tagfile
  // name tells which level is asking.
  BrowseStep Chain(std::string inner_tagline) {
    return [this, inner_tagline](::Run& r, BrowserState& state, const NestedLevel& nested) {
      Record(r, state);
      if (state.TagfileName == "INNER.TXT") return Tagline{TaglineText(inner_tagline)};
      state.SearchText = "left over";  // the inner level must not see it
      state.NewLine = "typed";
      nested(r, "INNER.TXT", state.MessagePath);
      // Returned whatever the inner level did; TagMessage drops it when DoneFlag is already set.
      return Tagline{TaglineText("outer tagline")};
    };
  }
};

TEST_F(NestedTagging, TheInnerLevelWritesAndTheOuterNothing) {
  WriteBytes("sig.txt", "-- Bob\r\n");
  Set(kSignature, "sig.txt");
  WriteBytes("MSG.TMP", "Hello\r\n");
  TagMessage(run_, "OUTER.TXT", "MSG.TMP", Chain("inner tagline"));

  // The signature appears once, as it is appended together with the tagline by the one level that
  // writes.
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n-- Bob\r\n... *inner tagline*");
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].Tagfile, "INNER.TXT");
  EXPECT_EQ(calls_[1].Message, "MSG.TMP");
  EXPECT_EQ(calls_[1].Depth, 2);
  // The text left in the outer state does not show up here because every level makes its own
  // BrowserState.
  EXPECT_TRUE(calls_[1].BuffersEmpty);
  EXPECT_TRUE(run_.DoneFlag);
  EXPECT_EQ(run_.NestingDepth, 0);
}

// An empty inner tagline returns before anything is appended, so DoneFlag stays false and the
// outer level goes on to write its own.
TEST_F(NestedTagging, AnAbortedInnerLevelLeavesTheWritingToTheOuter) {
  WriteBytes("MSG.TMP", "Hello\r\n");
  TagMessage(run_, "OUTER.TXT", "MSG.TMP", Chain(""));
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *outer tagline*");
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_TRUE(run_.DoneFlag);
  EXPECT_EQ(run_.NestingDepth, 0);
}

TEST_F(NestedTagging, EveryTaglineWrittenIsRememberedOnceAsChosen) {
  Set(kNoRepeat, "5");
  run_.RecentFile = "state/kelmo/recent";
  // Without the blanks around it and without the full stop the message gets.
  EXPECT_EQ(Tag("Hi\r\n", "  Back soon (maybe) "), "Hi\r\n... *Back soon (maybe).*");
  // Only the level that wrote.
  run_.DoneFlag = false;
  WriteBytes("MSG.TMP", "Hello\r\n");
  TagMessage(run_, "OUTER.TXT", "MSG.TMP", Chain("inner tagline"));
  // A message already tagged gets nothing, and nothing is remembered.
  run_.DoneFlag = false;
  // The chain above left MSG.TMP ending in a tagline line, so this call returns before the browse
  // step.
  TagMessage(run_, "TAGFILE.TXT", "MSG.TMP", Choose("never written"));
  // In the order written. "outer tagline" is absent because its level returned on DoneFlag, before
  // the remembering.
  EXPECT_EQ(ReadRecentFile(run_.RecentFile), (std::vector<std::string>{"Back soon (maybe)", "inner tagline"}));

  // A memory that cannot be kept costs the message nothing.
  WriteBytes("blocked", "");
  // "blocked" is a plain file, so no folder can exist below it and the memory cannot be stored.
  // The message is already closed by the time this is tried.
  run_.RecentFile = "blocked/kelmo/recent";
  run_.DoneFlag = false;
  EXPECT_EQ(Tag("Hi\r\n", "Still tagged"), "Hi\r\n... *Still tagged*");
}

TEST_F(TagMessageTest, ARunErrorLeavesEveryLevelAndStillEndsTheRun) {
  std::string location;
  EXPECT_EQ(ErrorCodeOf([&] { TagMessage(run_, "TAGFILE.TXT", "MISSING.TMP", Choose("Hi")); }, &location), 2);
  // The location names the first step that opens the file, which is the tagged check and not the
  // later test for writing.
  EXPECT_EQ(location, "IsMessageTagged (MISSING.TMP)");
  EXPECT_EQ(run_.NestingDepth, 0);

  // The name passes the extension test, so the folder itself has to be turned down, with error 5
  // and not 2.
  std::filesystem::create_directory("DIR.TMP");
  EXPECT_EQ(ErrorCodeOf([&] { TagMessage(run_, "TAGFILE.TXT", "DIR.TMP", Choose("Hi")); }), 5);
  EXPECT_EQ(run_.NestingDepth, 0);

  // An error two levels down unwinds both levels.
  WriteBytes("MSG.TMP", "Hello\r\n");
  BrowseStep failing_inside = [](::Run& r, BrowserState& state, const NestedLevel& nested) {
    // Thrown with two levels open. Each NestingLevel takes its count back as the error passes
    // through, which brings the depth to 0.
    if (r.NestingDepth == 2) throw RunError{100, "LoadTagfile (INNER.TXT)"};
    nested(r, "INNER.TXT", state.MessagePath);
    return Tagline{TaglineText("never written")};
  };
  EXPECT_EQ(ErrorCodeOf([&] { TagMessage(run_, "OUTER.TXT", "MSG.TMP", failing_inside); }), 100);
  EXPECT_EQ(run_.NestingDepth, 0);
  // Neither level reaches the append, so the message and DoneFlag are as they were.
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n");
  EXPECT_FALSE(run_.DoneFlag);
}

TEST_F(TagMessageTest, ReadOnlyUntaggedMessageIsError5BeforeTheBrowser) {
  WriteBytes("MSG.TMP", "Hello\r\n");
  chmod("MSG.TMP", 0444);
  for (const char* tagline : {"Hi", ""}) {
    SCOPED_TRACE(tagline);
    int status = RunUnprivileged([this, tagline] {
      std::string location;
      int code = ErrorCodeOf([&] { TagMessage(run_, "TAGFILE.TXT", "MSG.TMP", Choose(tagline)); }, &location);
      // Refused before anything is shown, so no tagline could have been stored.
      bool as_expected = calls_.empty() && location == "TagMessage (MSG.TMP)" && run_.NestingDepth == 0;
      return as_expected ? code : 1;
    });
    SKIP_WHEN_RESTRICTED(status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n");
  }
  // A read-only message that is tagged already is no error: nothing needs
  // writing. Only root could write into the read-only one, so a new one.
  std::filesystem::remove("MSG.TMP");
  WriteBytes("MSG.TMP", "Hello\r\n... *old*");
  chmod("MSG.TMP", 0444);
  int status = RunUnprivileged(
      [this] { return ErrorCodeOf([this] { TagMessage(run_, "TAGFILE.TXT", "MSG.TMP", Choose("Hi")); }); });
  EXPECT_EQ(status, 0);
}

TEST_F(TagMessageTest, DiskFullWhileAppendingIsError101AndLeavesTheMessageUnchanged) {
  // The signature lives outside the small disk and is far larger than it.
  std::string signature;
  for (int i = 0; i < 100; ++i) signature += std::string(200, static_cast<char>('a' + i % 26)) + "\r\n";
  WriteBytes("sig.txt", signature);
  Set(kSignature, "sig.txt");
  std::filesystem::create_directory("disk");
  const std::string message = "Hello\r\n";
  int status = RunWithSmallDisk("disk", "size=4k", [&] {
    WriteBytes("disk/MSG.TMP", message);
    int code = ErrorCodeOf([this] { TagMessage(run_, "TAGFILE.TXT", "disk/MSG.TMP", Choose("Hi")); });
    std::filesystem::copy_file("disk/MSG.TMP", "after.TMP");  // the mount dies with the child
    return code;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 101);
  // A cut signature and no tagline would be corrupted mail: nothing of the append stays.
  EXPECT_EQ(ReadBytes("after.TMP"), message);
}

}  // namespace
