// The pixel encoder's process: its arguments, the picture read whole from
// standard input, the encoded picture on standard output.
#include "tools/pixels/pixel_encoder.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/storage/parse_integer.h"
#include "tools/pixels/pixel_encoding.h"

namespace {

// A terminal's size in pixels is 16 bits a side.
constexpr int kLargestSide = 65535;
constexpr int kSixelBand = 6;

// Returns the exit status, so that the caller can report and leave in one statement; `failure`
// does the same with 1.
int usage_error(const std::string& why) {
  fprintf(stderr,
          "pcsim-pixels: %s (usage: pcsim-pixels sixel|kitty WIDTH HEIGHT)\n",
          why.c_str());
  return 2;
}

int failure(const std::string& why) {
  fprintf(stderr, "pcsim-pixels: %s\n", why.c_str());
  return 1;
}

// All of standard input, up to one byte more than `expected`.
bool read_input(size_t expected, std::vector<uint8_t>* bytes) {
  // The spare byte reveals input that is too long: a 2 by 1 picture expects 6 bytes, and a seventh
  // makes the final size 7, which the caller refuses.
  bytes->resize(expected + 1);
  size_t got = 0;
  while (got < bytes->size()) {
    ssize_t n = read(STDIN_FILENO, bytes->data() + got, bytes->size() - got);
    // A pipe may hand over the picture in pieces, so reading goes on until the buffer is full or
    // the input ends; a signal before any data only repeats the call.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += size_t(n);
  }
  // Cut to what arrived, so that the vector's size also tells of short input.
  bytes->resize(got);
  return true;
}

// One write may take only part of the bytes, so each call continues after those already taken. A
// result of 0 counts as failure, which keeps the loop from spinning.
bool write_output(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

// The arguments are checked in full before standard input is touched, so a usage error consumes
// none of the picture.
int pixel_encoder_main(int argc, char** argv) {
  if (argc != 4) return usage_error("three arguments expected");
  std::string_view protocol = argv[1];
  PixelEncoding encoding;
  if (protocol == "sixel")
    encoding = PixelEncoding::kSixel;
  else if (protocol == "kitty")
    encoding = PixelEncoding::kKitty;
  else
    return usage_error("no protocol \"" + std::string(protocol) + "\"");
  int width = 0, height = 0;
  if (!parse_integer(std::string_view(argv[2]), 5, 1, kLargestSide, &width) ||
      !parse_integer(std::string_view(argv[3]), 5, 1, kLargestSide, &height))
    return usage_error("the width and height are 1 to " +
                       std::to_string(kLargestSide));
  // A height of 480 passes as 80 bands; 200 leaves a remainder of 2 and is refused.
  if (encoding == PixelEncoding::kSixel && height % kSixelBand != 0)
    return usage_error("a sixel picture's height is a multiple of " +
                       std::to_string(kSixelBand));
  // Widened before multiplying: the largest sides need 65535 * 65535 * 3 = 12,884,508,675 bytes,
  // far beyond an int.
  size_t expected = size_t(width) * size_t(height) * 3;
  std::vector<uint8_t> rgb;
  if (!read_input(expected, &rgb)) return failure("cannot read the picture");
  // The encoder is given only a pointer and the sides, so the length must match exactly before it
  // reads the pixels.
  if (rgb.size() != expected)
    return failure("the picture is " + std::to_string(rgb.size()) +
                   " bytes, not " + std::to_string(expected));
  if (!write_output(encode_pixels(rgb.data(), width, height, encoding)))
    return failure("cannot write the picture");
  return 0;
}
