// Starting Xvfb: a display number from the process id, tried again on the
// next numbers while one is taken; -displayfd tells when it is ready.
// -noreset: a server that resets as its last client leaves drops a client
// whose connection came in at that moment (a window library that opens the
// display once to look and again to use it, a terminal that connects as a
// screen grab ends), and that client cannot open the display.
#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";
constexpr int kFirstDisplay = 100;
constexpr int kDisplays = 20000;
constexpr int kTries = 20;
constexpr int kReadyMilliseconds = 15000;

// Whether display `number`'s socket takes a connection now.
bool takes_clients(const std::string& number) {
  // A throwaway connection is the probe; it is closed at once whatever the outcome.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string path = "/tmp/.X11-unix/X" + number;
  strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool taken =
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return taken;
}

// Waits until the server that announced `number` takes clients.
bool ready(const std::string& number) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(kReadyMilliseconds);
  while (!takes_clients(number)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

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
            "-nolisten", "tcp", "-noreset", nullptr);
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
    if (told == number && ready(number)) {
      pid_ = pid;
      display_ = ":" + number;
    } else {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
}

XServer::~XServer() {
  // pid_ is still -1 when no server was started.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waiting reaps the child, so the server has ended before the destructor returns.
  waitpid(pid_, nullptr, 0);
}
