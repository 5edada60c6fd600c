#include "driver/run_editor.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace {

const char* Usable(const char* value) {
  if (value == nullptr) return nullptr;
  for (const char* c = value; *c != '\0'; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\n') return value;
  return nullptr;  // a blank command would run the message file itself
}

// SIGINT and SIGQUIT ignored while the editor runs, as system() does; the
// previous handling comes back on every way out.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoredInterrupts() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

  // The signals the editor gets back at their defaults: those kelmo was not
  // started with ignored (an ignored one stays ignored for the editor too).
  sigset_t ToDefault() const {
    sigset_t set;
    sigemptyset(&set);
    if (interrupt_.sa_handler != SIG_IGN) sigaddset(&set, SIGINT);
    if (quit_.sa_handler != SIG_IGN) sigaddset(&set, SIGQUIT);
    return set;
  }

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

}  // namespace

std::string ChooseEditor(const std::optional<std::string>& option, const char* visual, const char* editor,
                         const char* kelmo_editing) {
  if (option && Usable(option->c_str())) return *option;
  if (kelmo_editing == nullptr) {
    if (Usable(visual)) return visual;
    if (Usable(editor)) return editor;
  }
  return "vi";
}

std::optional<int> RunEditor(const std::string& command, const std::vector<std::string>& args) {
  // The command is never pasted together with the arguments: a file name
  // holding quotes, blanks or "$(...)" reaches the editor as it is.
  const std::string script = command + " \"$@\"";
  std::vector<const char*> argv{"sh", "-c", script.c_str(), command.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  const std::string editing_prefix = std::string(kEditingVariable) + "=";
  const std::string editing = editing_prefix + "1";
  std::vector<const char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!std::string_view(*entry).starts_with(editing_prefix)) envp.push_back(*entry);
  envp.push_back(editing.c_str());
  envp.push_back(nullptr);

  // The shell that runs the command dies of a Ctrl-C that its editor takes
  // for itself (an editor that leaves the terminal's signals on, as ed
  // does), and the editor goes on. Its orphans come to kelmo, which waits for
  // them: the reader never gets the terminal back while an editor still runs.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  IgnoredInterrupts ignored;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t to_default = ignored.ToDefault();
  // kelmo ignores SIGXFSZ for its own writes (error 101 instead of a death);
  // the editor gets it at its default, as from the shell.
  sigaddset(&to_default, SIGXFSZ);
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  posix_spawnattr_setsigdefault(&attributes, &to_default);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int failed = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char* const*>(argv.data()),
                                 const_cast<char* const*>(envp.data()));
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return 127;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFSIGNALED(status)) {
    int orphan_status = 0;
    while (waitpid(-1, &orphan_status, 0) > 0 || errno == EINTR) {
    }
    return 128 + WTERMSIG(status);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
  return std::nullopt;
}
