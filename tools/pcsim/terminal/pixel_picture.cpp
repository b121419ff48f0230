// Pixel pictures: the screen scaled here, encoded in a process of the
// pixel encoder, which takes the pixels on its standard input and gives
// the picture back on its standard output (one socket for both, so that a
// write to an encoder that has ended fails instead of raising SIGPIPE).
#include "tools/pcsim/terminal/pixel_picture.h"

#include <errno.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/host/video/picture_scaling.h"
#include "tools/pcsim/companion_programs.h"

// POSIX leaves this declaration to the program; encode passes it on so that the encoder runs in
// pcsim's own environment.
extern char** environ;

namespace {

constexpr int kSixelBand = 6;

bool send_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t sent =
        send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += size_t(sent);
  }
  return true;
}

// Appends until end of file. A read error ends it the same way, so encode judges the result by the
// exit status.
void receive_all(int fd, std::string* bytes) {
  char block[65536];
  while (true) {
    ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    bytes->append(block, size_t(got));
  }
}

// Runs `encoder` on `rgb`; true when it ended well with the picture in
// `picture`.
bool encode(const std::string& encoder, const std::vector<uint8_t>& rgb,
            int width, int height, PixelProtocol protocol,
            std::string* picture) {
  int fds[2];
  // Close-on-exec keeps both original descriptors out of the encoder; the copies made by dup2 do
  // not inherit the flag and stay open as its standard input and output.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::string name = pcsim::kPixelEncoder;
  std::string kind = protocol == PixelProtocol::kKitty ? "kitty" : "sixel";
  std::string columns = std::to_string(width), rows = std::to_string(height);
  char* argv[] = {name.data(), kind.data(), columns.data(), rows.data(),
                  nullptr};
  pid_t pid = -1;
  int spawned =
      posix_spawn(&pid, encoder.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // While pcsim held this end too, receive_all would never see end of file.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return false;
  }
  // All pixels go out before anything is read back, so the encoder must take its input in before
  // it writes more than the socket buffers. A failed send still goes on to the wait below, which
  // reaps the child.
  bool sent = send_all(fds[0], rgb);
  // Ends the encoder's input but leaves the other direction open for the picture.
  shutdown(fds[0], SHUT_WR);
  receive_all(fds[0], picture);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

PixelSize fill_size(int width, int shown_height, PixelSize room,
                    PixelProtocol protocol) {
  if (protocol == PixelProtocol::kSixel)
    room.height = std::max(room.height - room.height % kSixelBand, kSixelBand);
  PixelSize size;
  // Cross products compare the two ratios without rounding. For 320 × 240 in a sixel room of 1000
  // × 605, the height is first cut to 600; 240000 exceeds 192000, so height limits and the size is
  // 800 × 600.
  if (long(room.width) * shown_height <= long(room.height) * width)
    size = {room.width, int(long(room.width) * shown_height / width)};
  else
    size = {int(long(room.height) * width / shown_height), room.height};
  return {std::max(size.width, 1), std::max(size.height, 1)};
}

// The monitor calls this before it switches to the alternate screen, so the message stays on the
// normal one.
std::string pixel_encoder(const char* command) {
  std::string path = pcsim::companion_path(pcsim::kPixelEncoder);
  if (!path.empty() && access(path.c_str(), X_OK) == 0) return path;
  fprintf(stderr,
          "pcsim %s: no pixel pictures (%s cannot be started); drawing in "
          "half blocks\n",
          command, path.empty() ? pcsim::kPixelEncoder : path.c_str());
  return "";
}

bool pixel_picture(const std::string& encoder, const std::vector<uint8_t>& rgb,
                   int width, int height, PixelSize shown,
                   PixelProtocol protocol, std::string* picture) {
  std::vector<uint8_t> scaled =
      shown.width == width && shown.height == height
          ? rgb
          : scale_picture(rgb, width, height, shown.width, shown.height);
  int padded_height = shown.height;
  // Rounds up to whole bands: 200 rows become 205 / 6 = 34 bands, 204 rows.
  if (protocol == PixelProtocol::kSixel)
    padded_height = (shown.height + kSixelBand - 1) / kSixelBand * kSixelBand;
  // Rows run top first, so the zero bytes added at the end are black rows at the bottom.
  scaled.resize(size_t(shown.width) * padded_height * 3, 0);
  picture->clear();
  if (encode(encoder, scaled, shown.width, padded_height, protocol, picture))
    return true;
  // An encoder that failed midway may have left part of a picture, which must not reach the
  // terminal.
  picture->clear();
  return false;
}
