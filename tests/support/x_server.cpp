// Starting Xvfb: a display number from the process id, tried again on the
// next numbers while one is taken; -displayfd tells when it is ready.
#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";
constexpr int kFirstDisplay = 100;
constexpr int kDisplays = 20000;
constexpr int kTries = 20;
constexpr int kReadyMilliseconds = 15000;

}  // namespace

XServer::XServer(const std::string& geometry) {
  if (access(kXvfb, X_OK) != 0) return;
  for (int attempt = 0; attempt < kTries && display_.empty(); ++attempt) {
    std::string number = std::to_string(
        kFirstDisplay + (int(getpid()) * 7 + attempt * 101) % kDisplays);
    if (access(("/tmp/.X" + number + "-lock").c_str(), F_OK) == 0) continue;
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
      close(ends[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execl(kXvfb, "Xvfb", (":" + number).c_str(), "-displayfd",
            std::to_string(ends[1]).c_str(), "-screen", "0", geometry.c_str(),
            "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(ends[1]);
    std::string told;
    pollfd fd = {ends[0], POLLIN, 0};
    char c;
    while (poll(&fd, 1, kReadyMilliseconds) > 0 && read(ends[0], &c, 1) == 1 &&
           c != '\n')
      told += c;
    close(ends[0]);
    if (told == number) {
      pid_ = pid;
      display_ = ":" + number;
    } else {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
