// The print command's processes. The program forks the watcher, and the
// watcher forks the shell as the leader of a new process group. The watcher
// keeps nothing of the program but the read end of its lifeline: end of
// file there, while the shell still runs, means the program is gone or
// gave the print up, and the watcher ends the group. A lifeline rather than
// PR_SET_PDEATHSIG on the shell, because the signal would reach the shell
// alone and not the commands it started.
#include "platform/host/printing/print_command.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE};

int exit_status(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

int reap(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0)
    if (errno != EINTR) return 127;
  return exit_status(raw);
}

[[noreturn]] void run_shell(const std::string& command, int input) {
  setpgid(0, 0);
  if (input == STDIN_FILENO)
    fcntl(input, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
  else
    dup2(input, STDIN_FILENO);
  for (int s : kStopSignals) signal(s, SIG_DFL);
  close_range(3, ~0U, 0);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Whether the shell has ended, leaving it to be reaped; for kernels
// without pidfd_open.
bool shell_ended(pid_t shell) {
  siginfo_t info = {};
  return waitid(P_PID, shell, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == shell;
}

// The watcher: in a process group of its own too, so that a signal to the
// program's group (a terminal's Ctrl-C, a kill of the whole job) leaves it
// to end the command; it ignores the stop signals and answers only to the
// lifeline.
[[noreturn]] void run_watcher(const std::string& command, int input, int life) {
  setpgid(0, 0);
  pid_t shell = fork();
  if (shell == 0) run_shell(command, input);
  if (shell < 0) _exit(127);
  setpgid(shell, shell);  // also here, so that the group exists before a kill
  for (int s : kStopSignals) signal(s, SIG_IGN);
  life = fcntl(life, F_DUPFD, 3);  // the only descriptor kept, above 0 to 2
  close_range(0, life - 1, 0);
  close_range(life + 1, ~0U, 0);
  int ended = int(syscall(SYS_pidfd_open, shell, 0));
  for (;;) {
    pollfd fds[2] = {{life, POLLIN, 0}, {ended, POLLIN, 0}};
    int ready = poll(fds, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : 50);
    if (ready < 0 && errno != EINTR) break;
    if (ended >= 0 ? fds[1].revents != 0 : shell_ended(shell)) break;
    if (ready > 0 && fds[0].revents != 0) {
      kill(-shell, SIGTERM);
      break;
    }
  }
  _exit(reap(shell));
}

}  // namespace

bool print_command_start(const std::string& command, PrintCommand* c,
                         std::string* why) {
  int input[2], life[2];
  if (pipe2(input, O_CLOEXEC) != 0) {
    *why = std::string("cannot make a pipe: ") + strerror(errno);
    return false;
  }
  if (pipe2(life, O_CLOEXEC) != 0) {
    *why = std::string("cannot make a pipe: ") + strerror(errno);
    close(input[0]);
    close(input[1]);
    return false;
  }
  pid_t watcher = fork();
  if (watcher == 0) run_watcher(command, input[0], life[0]);
  int fork_error = errno;
  close(input[0]);
  close(life[0]);
  if (watcher < 0) {
    close(input[1]);
    close(life[1]);
    *why = std::string("cannot start a process: ") + strerror(fork_error);
    return false;
  }
  fcntl(input[1], F_SETFL, O_NONBLOCK);
  c->input = input[1];
  c->life = life[1];
  c->watcher = watcher;
  return true;
}

bool print_command_ended(PrintCommand* c) {
  int raw = 0;
  if (c->watcher >= 0 && waitpid(c->watcher, &raw, WNOHANG) > 0) {
    c->watcher = -1;
    c->status = exit_status(raw);
  }
  return c->watcher < 0;
}

int print_command_wait(PrintCommand* c) {
  if (c->input >= 0) close(c->input);
  c->input = -1;
  if (c->watcher >= 0) c->status = reap(c->watcher);
  c->watcher = -1;
  if (c->life >= 0) close(c->life);
  c->life = -1;
  return c->status;
}

void print_command_abandon(PrintCommand* c) {
  if (c->input >= 0) close(c->input);
  if (c->life >= 0) close(c->life);
  *c = PrintCommand{};
}
