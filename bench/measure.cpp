// Runs commands several times and prints each one's median wall time and
// peak memory, for scripts/bench.
//
//   bench_measure [--runs N] [--warmup N] JOB [--and JOB]...
//   JOB: [--cwd DIR] [--prepare CMD] [--verify CMD] -- PROGRAM ARG...
//
// The runs of the jobs alternate (kelmo, peer, kelmo, peer, ...), so a load
// that comes and goes on the machine falls on both sides alike and the ratio
// stays fair. One run of a job: its prepare command (untimed, through
// /bin/sh), then PROGRAM started with fork and exec and reaped with wait4
// (timed: from just before the fork to just after the reap), then its verify
// command (untimed), which must succeed, so a run that silently did nothing
// cannot pass for a fast one. All of them run in the job's DIR. PROGRAM's
// standard input and output are /dev/null; its standard error is passed
// through, so a failure report reaches the reader.
//
// Output, a line per job in the order given:
//   median_s=... min_s=... max_s=... peak_kib=... runs=N
// peak_kib is the largest ru_maxrss of the job's timed runs. The child is made
// by fork, not posix_spawn: a vfork-style child shares this process's memory
// until its exec, and Linux then counts this process's resident size in the
// child's ru_maxrss, so every figure would read at least this tool's size.
// After a fork only the few copied private pages count, which `true` shows
// (about 1 MiB).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Job {
  std::string Cwd;
  std::string Prepare;
  std::string Verify;
  std::vector<char*> Command;  // null-terminated argv
  std::vector<double> Times;
  long PeakKib = 0;
};

struct Outcome {
  bool Ok = false;
  double Seconds = 0;
  long PeakKib = 0;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Starts argv in `cwd` with stdin and stdout on /dev/null and returns how it
// ended; exit code 127 means it could not be started, 126 not set up.
Outcome Spawn(char* const* argv, const std::string& cwd) {
  Outcome outcome;
  double start = Now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("bench_measure: fork");
    return outcome;
  }
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    int null_out = open("/dev/null", O_WRONLY);
    if (null_in < 0 || null_out < 0 || dup2(null_in, 0) < 0 || dup2(null_out, 1) < 0) _exit(126);
    close(null_in);
    close(null_out);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
      std::fprintf(stderr, "bench_measure: cannot enter %s: %s\n", cwd.c_str(), std::strerror(errno));
      _exit(126);
    }
    execvp(argv[0], argv);
    std::fprintf(stderr, "bench_measure: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("bench_measure: wait4");
      return outcome;
    }
  }
  outcome.Seconds = Now() - start;
  outcome.PeakKib = usage.ru_maxrss;
  outcome.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!outcome.Ok) {
    if (WIFEXITED(status)) {
      std::fprintf(stderr, "bench_measure: %s exited with %d\n", argv[0], WEXITSTATUS(status));
    } else {
      std::fprintf(stderr, "bench_measure: %s ended by signal %d\n", argv[0], WTERMSIG(status));
    }
  }
  return outcome;
}

bool Shell(const std::string& command, const std::string& cwd, const char* what) {
  if (command.empty()) return true;
  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  std::vector<char> text(command.begin(), command.end());
  text.push_back('\0');
  char* argv[] = {sh, dash_c, text.data(), nullptr};
  if (Spawn(argv, cwd).Ok) return true;
  std::fprintf(stderr, "bench_measure: %s command failed: %s\n", what, command.c_str());
  return false;
}

bool OneRun(const Job& job, Outcome& outcome) {
  if (!Shell(job.Prepare, job.Cwd, "prepare")) return false;
  outcome = Spawn(job.Command.data(), job.Cwd);
  if (!outcome.Ok) return false;
  return Shell(job.Verify, job.Cwd, "verify");
}

[[noreturn]] void Usage() {
  std::fputs(
      "usage: bench_measure [--runs N] [--warmup N] JOB [--and JOB]...\n"
      "  JOB: [--cwd DIR] [--prepare CMD] [--verify CMD] -- PROGRAM ARG...\n",
      stderr);
  std::exit(2);
}

void Parse(int argc, char** argv, int& runs, int& warmup, std::vector<Job>& jobs) {
  int i = 1;
  while (i < argc) {
    Job job;
    for (;; ++i) {
      if (i >= argc) Usage();
      std::string_view flag = argv[i];
      if (flag == "--") {
        ++i;
        break;
      }
      if (i + 1 >= argc) Usage();
      const char* value = argv[++i];
      if (flag == "--runs") {
        runs = std::atoi(value);
      } else if (flag == "--warmup") {
        warmup = std::atoi(value);
      } else if (flag == "--cwd") {
        job.Cwd = value;
      } else if (flag == "--prepare") {
        job.Prepare = value;
      } else if (flag == "--verify") {
        job.Verify = value;
      } else {
        Usage();
      }
    }
    for (; i < argc && std::string_view(argv[i]) != "--and"; ++i) job.Command.push_back(argv[i]);
    if (job.Command.empty()) Usage();
    job.Command.push_back(nullptr);
    jobs.push_back(std::move(job));
    if (i < argc) ++i;  // past --and
  }
  if (jobs.empty() || runs < 1 || warmup < 0) Usage();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int warmup = 1;
  std::vector<Job> jobs;
  Parse(argc, argv, runs, warmup, jobs);

  Outcome outcome;
  for (int i = 0; i < warmup; ++i) {
    for (Job& job : jobs) {
      if (!OneRun(job, outcome)) return 1;
    }
  }
  for (int i = 0; i < runs; ++i) {
    for (Job& job : jobs) {
      if (!OneRun(job, outcome)) return 1;
      job.Times.push_back(outcome.Seconds);
      job.PeakKib = std::max(job.PeakKib, outcome.PeakKib);
    }
  }
  for (const Job& job : jobs) {
    std::printf("median_s=%.9f min_s=%.9f max_s=%.9f peak_kib=%ld runs=%zu\n", Median(job.Times),
                *std::min_element(job.Times.begin(), job.Times.end()),
                *std::max_element(job.Times.begin(), job.Times.end()), job.PeakKib, job.Times.size());
  }
  return 0;
}
