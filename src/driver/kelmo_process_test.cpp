// The real kelmo binary, started as a mail reader's shell would start it:
// stdin from /dev/null, stdout and stderr captured, in a folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/scratch_folder_for_tests.h"

namespace {

struct Finished {
  int ExitCode = -1;  // -1: killed, or did not end in time
  std::string Out;
  std::string Err;
};

Finished RunKelmo(const std::vector<std::string>& args) {
  Finished result;
  const char* binary = std::getenv("KELMO_BINARY");
  int out_pipe[2], err_pipe[2];
  if (binary == nullptr || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;

  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int null_input = open("/dev/null", O_RDONLY);
    dup2(null_input, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    execv(binary, argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);

  // Both pipes are drained together, so neither can fill up and stall kelmo.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* into[2] = {&result.Out, &result.Err};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int open_pipes = 2;
  while (open_pipes > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  if (open_pipes > 0) kill(pid, SIGKILL);
  for (pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (open_pipes == 0 && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}

class KelmoProcess : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("KELMO_BINARY") == nullptr) GTEST_SKIP() << "KELMO_BINARY is not set (CTest sets it)";
    // The user's own ~/.config/kelmo/kelmo.cfg stays out of every run.
    setenv("XDG_CONFIG_HOME", xdg_config_.c_str(), 1);
  }
  ScratchFolder folder_;
  std::string xdg_config_ = (folder_.Path() / "config").string();
};

const std::string kLastBannerLine = "Use from a mail or news reader: see kelmo --help and man kelmo.\n";

void ExpectBanner(const std::string& out) {
  EXPECT_TRUE(out.starts_with("\nkelmo 1.0")) << out;
  EXPECT_TRUE(out.ends_with(kLastBannerLine)) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
}

TEST_F(KelmoProcess, BannerCases) {
  WriteBytes("kelmo.cfg", "Taglines = fun.txt\r\n");
  WriteBytes("MSG.TMP", "Hello\r\n... *tag*\r\n");
  struct Case {
    std::vector<std::string> Args;
    bool Banner;
  } cases[] = {
      {{}, true}, {{"/?"}, true}, {{"-?"}, false}, {{"/?x"}, false}, {{"MSG.TXT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    Finished run = RunKelmo(c.Args);
    EXPECT_EQ(run.ExitCode, 0);
    if (c.Banner)
      ExpectBanner(run.Out);
    else
      EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *tag*\r\n");

  // Two arguments: the banner, then the first one is handled as in a normal run.
  Finished two = RunKelmo({"MSG.TMP", "OTHER.TMP"});
  EXPECT_EQ(two.ExitCode, 0);
  ExpectBanner(two.Out);
  EXPECT_EQ(two.Err, "");
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *tag*");
}

TEST_F(KelmoProcess, MissingConfigurationEndsEveryRunWithError2) {
  WriteBytes("MSG.TMP", "Hello\r\n... *tag*\r\n");
  const std::string report = "kelmo: no kelmo.cfg; looked for ./kelmo.cfg and " + xdg_config_ +
                             "/kelmo/kelmo.cfg\nRuntime error 2 at ReadConfigFile (kelmo.cfg)\n";

  Finished banner = RunKelmo({});
  EXPECT_EQ(banner.ExitCode, 2);
  ExpectBanner(banner.Out);
  EXPECT_EQ(banner.Err, report);

  Finished message = RunKelmo({"MSG.TMP"});
  EXPECT_EQ(message.ExitCode, 2);
  EXPECT_EQ(message.Out, "");
  EXPECT_EQ(message.Err, report);
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *tag*\r\n");  // checked only after kelmo.cfg
}

TEST_F(KelmoProcess, MessagesThatNeedNoTaglineEndQuietly) {
  WriteBytes("kelmo.cfg", "");
  const struct {
    const char* Message;
    const char* After;
  } cases[] = {
      {"MSG.TXT", "Hello\r\n... *tag*\r\n"},  // not a message to tag: left alone
      {"MSG.TMP", "Hello\r\n... *tag*"},      // tagged already: only the last CR LF goes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    WriteBytes(c.Message, "Hello\r\n... *tag*\r\n");
    Finished run = RunKelmo({c.Message});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out + run.Err, "");
    EXPECT_EQ(ReadBytes(c.Message), c.After);
  }
}

TEST_F(KelmoProcess, UntaggedMessageWithoutAChosenTaglineStaysAsItWas) {
  // Without a terminal every key reads as ESC: the browser is left at once
  // and nothing is chosen (the terminal layer says so on stderr).
  WriteBytes("kelmo.cfg", "");
  WriteBytes("tagfile.txt", "One\r\nTwo\r\n");
  WriteBytes("MSG.TMP", "Hello\r\n");
  Finished run = RunKelmo({"MSG.TMP"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err.find("Runtime error"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n");
}

TEST_F(KelmoProcess, MissingMessageIsError2) {
  WriteBytes("kelmo.cfg", "");
  Finished run = RunKelmo({"MISSING.TMP"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "Runtime error 2 at IsMessageTagged (MISSING.TMP)\n");

  // A name that holds control bytes is reported, but none of them reaches the terminal.
  run = RunKelmo({"\033[2J\aMISSING.TMP"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "Runtime error 2 at IsMessageTagged (?[2J?MISSING.TMP)\n");
}

TEST_F(KelmoProcess, AMessageThatIsAPipeOrDeviceIsRefused) {
  WriteBytes("kelmo.cfg", "");
  ASSERT_EQ(symlink("/dev/zero", "ZERO.TMP"), 0);
  Finished run = RunKelmo({"ZERO.TMP"});
  EXPECT_EQ(run.ExitCode, 5);
  EXPECT_EQ(run.Err, "Runtime error 5 at IsMessageTagged (ZERO.TMP)\n");
}

}  // namespace

namespace {

TEST_F(KelmoProcess, HelpVersionAndMisuseReadNoConfig) {
  // No kelmo.cfg anywhere: none of these reads one.
  Finished help = RunKelmo({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.Out.starts_with("Usage: kelmo [OPTION]... MESSAGE\n")) << help.Out;
  EXPECT_EQ(help.Err, "");
  EXPECT_EQ(RunKelmo({"-h", "MSG.TMP"}).Out, help.Out);

  Finished version = RunKelmo({"-V"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_TRUE(version.Out.starts_with("kelmo " KELMO_VERSION "\n")) << version.Out;
  EXPECT_EQ(std::count(version.Out.begin(), version.Out.end(), '\n'), 2) << version.Out;
  EXPECT_EQ(RunKelmo({"--version"}).Out, version.Out);

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--tag"}, {"--config"}, {"-e"}, {"--tag", "a", "b"}, {"--editor", "vi"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    Finished misuse = RunKelmo(args);
    EXPECT_EQ(misuse.ExitCode, 64);
    EXPECT_EQ(misuse.Out, "");
    EXPECT_TRUE(misuse.Err.starts_with("kelmo: ")) << misuse.Err;
    EXPECT_TRUE(misuse.Err.ends_with(help.Out)) << misuse.Err;
  }
}

}  // namespace
