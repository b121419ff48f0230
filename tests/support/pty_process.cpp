// The pseudo-terminal runs: openpty, a session with the terminal as its
// controlling terminal, and a shell process that waits for the program
// with WUNTRACED and turns a stop or the time limit into its exit status.
#include "tests/support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/run_program.h"

namespace {

// The shell's exit statuses beyond the program's own.
constexpr int kStoppedBase = 200;  // + the stop signal
constexpr int kTimedOut = 199;

pid_t shell_child = -1;

void on_time_limit(int) {
  kill(shell_child, SIGKILL);
  _exit(kTimedOut);
}

[[noreturn]] void run_shell(int slave, const std::vector<std::string>& args,
                            const std::vector<std::string>& env,
                            const std::string& cwd, bool background,
                            int limit_seconds) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
  if (slave > 2) close(slave);
  signal(SIGTTOU, SIG_IGN);
  pid_t child = fork();
  if (child == 0) {
    signal(SIGTTOU, SIG_DFL);
    if (background) setpgid(0, 0);
    exec_program(args, env, cwd);
  }
  if (background) setpgid(child, child);
  shell_child = child;
  signal(SIGALRM, on_time_limit);
  alarm(unsigned(limit_seconds));
  int status = 0;
  while (waitpid(child, &status, WUNTRACED) < 0) {
  }
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    _exit(kStoppedBase + WSTOPSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& args,
                       const std::vector<std::string>& env,
                       const std::string& cwd, int rows, int columns,
                       bool background, int limit_seconds)
    : limit_seconds_(limit_seconds) {
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
  termios modes = {};
  if (tcgetattr(slave, &modes) == 0) {
    modes.c_lflag |= TOSTOP;
    tcsetattr(slave, TCSANOW, &modes);
  }
  shell_ = fork();
  if (shell_ == 0) {
    close(master_);
    run_shell(slave, args, env, cwd, background, limit_seconds);
  }
  close(slave);
}

PtyProcess::~PtyProcess() {
  if (!finished_) finish();
  if (master_ >= 0) close(master_);
}

bool PtyProcess::running() {
  if (!reaped_ && shell_ >= 0 && waitpid(shell_, &status_, WNOHANG) == shell_)
    reaped_ = true;
  return shell_ >= 0 && !reaped_;
}

PtyResult PtyProcess::finish() {
  PtyResult result;
  finished_ = true;
  if (shell_ < 0) return result;
  // The shell ends the program at its limit; this deadline is only for a
  // shell that could not.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(limit_seconds_ + 5);
  for (;;) {
    pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, 50) > 0) {
      char buffer[4096];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got > 0) {
        result.output.append(buffer, size_t(got));
        continue;
      }
    }
    if (!running()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(shell_, SIGKILL);
      waitpid(shell_, &status_, 0);
      result.timed_out = true;
      return result;
    }
  }
  // What the program wrote last may still wait in the terminal.
  for (pollfd fd = {master_, POLLIN, 0}; poll(&fd, 1, 0) > 0;) {
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    result.output.append(buffer, size_t(got));
  }
  int code =
      WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  if (code == kTimedOut) {
    result.timed_out = true;
  } else if (code > kStoppedBase) {
    result.stop_signal = code - kStoppedBase;
  } else {
    result.exit_code = code;
  }
  return result;
}
