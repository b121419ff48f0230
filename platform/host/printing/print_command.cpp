// The print command's processes. The feeder forks the watcher; the watcher
// makes itself a process group and forks the shell into it. The group
// rather than the shell alone gets the signals, because a signal to the
// shell would not reach the commands it started.
#include "platform/host/printing/print_command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

// What the watcher's parent-death handler writes; set before the handler.
char death_path[4096];
char death_text[512];
size_t death_length = 0;

int exit_status(int raw) {
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return WEXITSTATUS(raw);
}

// The feeder died: say so, then end the group, the watcher with it. Only
// async-signal-safe calls.
void feeder_died(int) {
  // Never through a link (as platform/host/storage/own_file.h opens).
  int fd = open(death_path,
                O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ssize_t ignored = write(fd, death_text, death_length);
    (void)ignored;
    close(fd);
  }
  kill(-getpid(), SIGKILL);
}

[[noreturn]] void run_shell(const std::string& command, int input) {
  dup2(input, STDIN_FILENO);
  for (int s : kStopSignals) signal(s, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  close_range(3, ~0U, 0);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// The watcher ignores the stop signals: a time-out's SIGTERM is for the
// command; the watcher ends when the command does.
[[noreturn]] void run_watcher(const std::string& command, int input,
                              int feed_end, pid_t feeder) {
  // Nothing of the feeder's is kept: the command's input ends when the
  // feeder's copy closes, and the feeder's other pipes end with it.
  close(feed_end);
  input = fcntl(input, F_DUPFD, 3);
  close_range(3, unsigned(input - 1), 0);
  close_range(unsigned(input + 1), ~0U, 0);
  setpgid(0, 0);
  struct sigaction on_death = {};
  on_death.sa_handler = feeder_died;
  sigaction(SIGHUP, &on_death, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  if (getppid() != feeder) feeder_died(SIGHUP);  // it died before the prctl
  for (int s : kStopSignals) signal(s, SIG_IGN);
  pid_t shell = fork();
  if (shell == 0) run_shell(command, input);
  if (shell < 0) _exit(127);
  close(input);
  int raw = 0;
  while (waitpid(shell, &raw, 0) < 0)
    if (errno != EINTR) _exit(127);
  _exit(exit_status(raw));
}

bool reap(PrintCommand* c, int flags) {
  if (c->watcher < 0) return true;
  int raw = 0;
  pid_t got;
  while ((got = waitpid(c->watcher, &raw, flags)) < 0 && errno == EINTR) {
  }
  if (got == 0) return false;
  if (got > 0 && WIFSIGNALED(raw)) {
    kill(-c->watcher, SIGKILL);
    c->status = kWatcherDied;
  } else {
    c->status = got > 0 ? exit_status(raw) : 127;
  }
  c->watcher = -1;
  return true;
}

}  // namespace

bool print_command_start(const std::string& command,
                         const std::string& death_record,
                         const std::string& death_line, PrintCommand* c,
                         std::string* why) {
  snprintf(death_path, sizeof death_path, "%s", death_record.c_str());
  death_length = size_t(
      snprintf(death_text, sizeof death_text, "%s\n", death_line.c_str()));
  if (death_length >= sizeof death_text) death_length = sizeof death_text - 1;
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) {
    *why = std::string("cannot make a pipe: ") + strerror(errno);
    return false;
  }
  pid_t feeder = getpid();
  pid_t watcher = fork();
  if (watcher == 0) run_watcher(command, input[0], input[1], feeder);
  int fork_error = errno;
  close(input[0]);
  if (watcher < 0) {
    close(input[1]);
    *why = std::string("cannot start a process: ") + strerror(fork_error);
    return false;
  }
  setpgid(watcher, watcher);  // also here, so that the group exists for a kill
  fcntl(input[1], F_SETFL, O_NONBLOCK);
  c->input = input[1];
  c->watcher = watcher;
  return true;
}

bool print_command_ended(PrintCommand* c) { return reap(c, WNOHANG); }

int print_command_wait(PrintCommand* c) {
  if (c->input >= 0) close(c->input);
  c->input = -1;
  reap(c, 0);
  return c->status;
}

void print_command_stop(PrintCommand* c, int grace_ms) {
  if (c->input >= 0) close(c->input);
  c->input = -1;
  if (c->watcher < 0) return;
  pid_t group = c->watcher;
  kill(-group, SIGTERM);
  for (int waited = 0; waited < grace_ms && !reap(c, WNOHANG); waited += 10) {
    timespec pause = {0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  // Whatever of the group is left, the watcher too if it still waits.
  kill(-group, SIGKILL);
  reap(c, 0);
}
