// The typist process and the pipe of key words that feeds it.
#include "tools/monitor/key_typist.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/run/key_delivery.h"
#include "platform/host/run/machine_host.h"

namespace {

constexpr int kStopWaitSteps = 100;
constexpr useconds_t kStopWaitStep = 10000;  // 100 × 10 ms: a second

pid_t typist = -1;
int typist_pipe = -1;  // the window's end, for writing

// The typist's life: every key word read from `pipe` into the machine,
// until the window's end is closed.
[[noreturn]] void type_keys(int pipe, const std::string& directory,
                            pid_t window) {
  // The typist ends with the window, however that ends.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != window) _exit(0);
  static Machine m(&video_hardware);
  static MachineHost host;
  host.directory = directory;
  uint8_t bytes[2];
  size_t have = 0;
  for (;;) {
    ssize_t got = read(pipe, bytes + have, sizeof bytes - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) _exit(0);
    have += size_t(got);
    if (have < sizeof bytes) continue;
    have = 0;
    std::string error;
    if (!deliver_keys(&m, &host, {uint16_t(bytes[0] | bytes[1] << 8)}, &error))
      fprintf(stderr, "pcsim monitor: %s\n", error.c_str());
  }
}

}  // namespace

bool start_key_typist(const std::string& directory, std::string* error) {
  int ends[2];
  if (pipe(ends) != 0) {
    *error = std::string("cannot make the typist's pipe: ") + strerror(errno);
    return false;
  }
  signal(SIGPIPE, SIG_IGN);  // a typist that died is reported, not fatal
  pid_t window = getpid();
  typist = fork();
  if (typist < 0) {
    *error = std::string("cannot start the typist: ") + strerror(errno);
    return false;
  }
  if (typist == 0) {
    close(ends[1]);
    type_keys(ends[0], directory, window);
  }
  close(ends[0]);
  typist_pipe = ends[1];
  fcntl(typist_pipe, F_SETFL, O_NONBLOCK);
  fcntl(typist_pipe, F_SETFD, FD_CLOEXEC);
  return true;
}

void type_key(uint16_t word) {
  uint8_t bytes[2] = {uint8_t(word), uint8_t(word >> 8)};
  // Two bytes are written whole or not at all.
  if (write(typist_pipe, bytes, sizeof bytes) < 0 && errno != EAGAIN)
    fprintf(stderr, "pcsim monitor: the typist has ended: %s\n",
            strerror(errno));
}

void stop_key_typist() {
  close(typist_pipe);
  for (int step = 0; step < kStopWaitSteps; ++step) {
    if (waitpid(typist, nullptr, WNOHANG) == typist) return;
    usleep(kStopWaitStep);
  }
  kill(typist, SIGTERM);
  waitpid(typist, nullptr, 0);
}
