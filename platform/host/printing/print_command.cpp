// The print command's process. It is made held, reading a pipe for its
// start, so that the one who starts it can first write down what it
// starts; a starter killed before the start closes the pipe and the
// process ends without running anything. The group rather than the shell
// alone gets the signals, because a signal to the shell would not reach
// the commands it started.
#include "platform/host/printing/print_command.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

int exit_status(int raw) {
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return WEXITSTATUS(raw);
}

void pause_ms(int ms) {
  timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

[[noreturn]] void run_shell(const std::string& command,
                            const std::string& directory, int input, int words,
                            int go) {
  setpgid(0, 0);
  char started = 0;
  ssize_t got;
  while ((got = read(go, &started, 1)) < 0 && errno == EINTR) {
  }
  if (got != 1) _exit(127);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(input, STDIN_FILENO);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  if (words >= 0) dup2(words, STDERR_FILENO);
  if (!directory.empty() && chdir(directory.c_str()) != 0) {
    dprintf(STDERR_FILENO, "cannot enter %s: %s\n", directory.c_str(),
            strerror(errno));
    _exit(126);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGHUP, SIGCHLD})
    signal(s, SIG_DFL);
  close_range(3, ~0U, 0);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

bool print_command_make(const std::string& command,
                        const std::string& directory, int input, int words,
                        PrintCommand* c, std::string* why) {
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    *why = std::string("cannot make a pipe: ") + strerror(errno);
    return false;
  }
  pid_t shell = fork();
  if (shell == 0) {
    close(go[1]);
    run_shell(command, directory, input, words, go[0]);
  }
  int fork_error = errno;
  close(go[0]);
  if (shell < 0) {
    close(go[1]);
    *why = std::string("cannot start a process: ") + strerror(fork_error);
    return false;
  }
  setpgid(shell, shell);  // also here, so that the group exists for a kill
  c->group = shell;
  c->go = go[1];
  return true;
}

void print_command_go(PrintCommand* c) {
  if (c->go < 0) return;
  ssize_t ignored = write(c->go, "g", 1);
  (void)ignored;
  close(c->go);
  c->go = -1;
}

bool print_command_ended(PrintCommand* c) {
  if (c->group < 0 || c->reaped) return true;
  int raw = 0;
  pid_t got;
  while ((got = waitpid(c->group, &raw, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got == 0) return false;
  c->status = got > 0 ? exit_status(raw) : 127;
  c->reaped = true;
  return true;
}

void print_command_stop(PrintCommand* c, int grace_ms) {
  if (c->go >= 0) close(c->go);
  c->go = -1;
  if (c->group < 0) return;
  kill(-c->group, SIGTERM);
  for (int waited = 0; waited < grace_ms && !print_command_ended(c);
       waited += 10)
    pause_ms(10);
  // Whatever of the group is left, the shell too if it still runs.
  kill(-c->group, SIGKILL);
  if (c->reaped) return;
  int raw = 0;
  if (waitpid(c->group, &raw, 0) == c->group) c->status = exit_status(raw);
  c->reaped = true;
}

bool process_group_runs(pid_t group) {
  if (group <= 0 || kill(-group, 0) != 0) return false;
  DIR* processes = opendir("/proc");
  if (!processes) return true;
  bool runs = false;
  while (dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    char line[512];
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    FILE* stat = fopen(path.c_str(), "re");
    if (!stat) continue;
    bool read = fgets(line, sizeof line, stat) != nullptr;
    fclose(stat);
    const char* close = read ? strrchr(line, ')') : nullptr;
    char state = 0;
    long parent = 0, process_group = 0;
    if (close &&
        sscanf(close + 1, " %c %ld %ld", &state, &parent, &process_group) ==
            3 &&
        process_group == group && state != 'Z') {
      runs = true;
      break;
    }
  }
  closedir(processes);
  return runs;
}

void process_group_stop(pid_t group, int grace_ms) {
  if (group <= 0) return;
  kill(-group, SIGTERM);
  for (int waited = 0; waited < grace_ms && process_group_runs(group);
       waited += 10)
    pause_ms(10);
  kill(-group, SIGKILL);
}
