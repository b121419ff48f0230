// Pictures in a terminal's own pixels: the room a terminal gives and the
// size a screen fills there, the pixel encoder's refusals and output, and
// `pcsim show` asking a terminal that tells no pixel size for it.
#include "tools/pcsim/terminal/pixel_picture.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty_process.h"
#include "tests/support/run_program.h"

namespace {

TEST(PixelPicture, AScreenFillsTheRoomInItsProportions) {
  struct Case {
    int width, shown_height;
    PixelSize room;
    PixelProtocol protocol;
    PixelSize filled;
  };
  const Case cases[] = {
      // 4:3 in a 100 × 39-cell xterm: the width decides.
      {320, 240, {600, 507}, PixelProtocol::kSixel, {600, 450}},
      // The screenshot's 8:5 there too.
      {320, 200, {600, 507}, PixelProtocol::kSixel, {600, 375}},
      // A wide terminal: the height decides, in whole sixel bands (507 is
      // 84 bands and 3 rows), the whole height for kitty.
      {640, 480, {1600, 507}, PixelProtocol::kSixel, {672, 504}},
      {640, 480, {1600, 507}, PixelProtocol::kKitty, {676, 507}},
      // Smaller than the screen: scaled down.
      {640, 480, {320, 400}, PixelProtocol::kKitty, {320, 240}},
      // A room smaller than a band still draws one.
      {320, 200, {16, 2}, PixelProtocol::kSixel, {9, 6}},
  };
  for (const Case& c : cases) {
    PixelSize filled = fill_size(c.width, c.shown_height, c.room, c.protocol);
    EXPECT_EQ(filled.width, c.filled.width)
        << c.width << " x " << c.shown_height << " in " << c.room.width << " x "
        << c.room.height;
    EXPECT_EQ(filled.height, c.filled.height)
        << c.width << " x " << c.shown_height << " in " << c.room.width << " x "
        << c.room.height;
  }
}

TEST(PixelPicture, TheRoomIsWholeCellsWithinTheLargestPicture) {
  struct Case {
    PixelTerminal terminal;
    winsize size;
    int rows;
    PixelSize room;
  };
  PixelTerminal told = {PixelProtocol::kSixel, 6, 13, 0, 0};
  PixelTerminal limited = {PixelProtocol::kSixel, 6, 13, 1000, 996};
  const Case cases[] = {
      // TIOCGWINSZ's pixels count whole cells only (xterm adds a border).
      {told, {40, 100, 604, 524}, 39, {600, 507}},
      // Without them, the cells the terminal told.
      {told, {40, 100, 0, 0}, 39, {600, 507}},
      // A resize: more cells, the terminal's largest picture.
      {limited, {76, 232, 1400, 1000}, 75, {1000, 975}},
      // No side beyond 8,192.
      {told, {1000, 2000, 0, 0}, 999, {8192, 8192}},
  };
  for (const Case& c : cases) {
    PixelSize room = pixel_room(c.terminal, c.size, c.rows);
    EXPECT_EQ(room.width, c.room.width) << c.size.ws_col << " columns";
    EXPECT_EQ(room.height, c.room.height) << c.size.ws_row << " rows";
  }
}

TEST(PixelEncoder, RefusesWhatItCannotEncodeInOneLine) {
  struct Case {
    std::vector<std::string> args;
    size_t input_bytes;
    int exit_code;
    std::string error;
  };
  const std::string usage = " (usage: pcsim-pixels sixel|kitty WIDTH HEIGHT)";
  const Case cases[] = {
      {{"sixel", "2"}, 0, 2, "three arguments expected" + usage},
      {{"png", "2", "6"}, 36, 2, "no protocol \"png\"" + usage},
      {{"sixel", "0", "6"},
       0,
       2,
       "the width and height are 1 to 65535" + usage},
      {{"kitty", "2", "65536"},
       0,
       2,
       "the width and height are 1 to 65535" + usage},
      {{"sixel", "2", "5"},
       30,
       2,
       "a sixel picture's height is a multiple of 6" + usage},
      {{"sixel", "2", "6"}, 35, 1, "the picture is 35 bytes, not 36"},
      {{"kitty", "2", "5"}, 31, 1, "the picture is 31 bytes, not 30"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pcsim-pixels"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(args, std::string(c.input_bytes, '\x40'));
    EXPECT_EQ(r.exit_code, c.exit_code) << c.error;
    EXPECT_EQ(r.err, "pcsim-pixels: " + c.error + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(PixelEncoder, WritesThePictureAtItsSize) {
  // Sixel: a device control string whose raster attributes give the size;
  // kitty: an application program command of the picture's size.
  RunResult sixel =
      run_program({"pcsim-pixels", "sixel", "7", "12"}, std::string(252, 'A'));
  EXPECT_EQ(sixel.exit_code, 0) << sixel.err;
  EXPECT_EQ(sixel.out.rfind("\x1bP", 0), 0u);
  EXPECT_NE(sixel.out.find("\"1;1;7;12"), std::string::npos);
  EXPECT_EQ(sixel.out.substr(sixel.out.size() - 2), "\x1b\\");
  RunResult kitty =
      run_program({"pcsim-pixels", "kitty", "7", "5"}, std::string(105, 'A'));
  EXPECT_EQ(kitty.exit_code, 0) << kitty.err;
  EXPECT_EQ(kitty.out.rfind("\x1b_G", 0), 0u);
  EXPECT_NE(kitty.out.find("s=7,v=5"), std::string::npos) << kitty.out;
}

// Reads the terminal's side of `pty` until `wanted` has come (true) or a
// second has passed (false).
bool read_until(const PtyProcess& pty, const std::string& wanted,
                std::string* seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (seen->find(wanted) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd fd = {pty.master(), POLLIN, 0};
    if (poll(&fd, 1, 50) <= 0) continue;
    char bytes[4096];
    ssize_t got = read(pty.master(), bytes, sizeof bytes);
    if (got <= 0) return false;
    seen->append(bytes, size_t(got));
  }
  return true;
}

TEST(PixelPicture, ShowAsksATerminalWithoutPixelSizesAndFillsIt) {
  // A terminal of 40 × 100 cells whose pseudo-terminal tells no pixels:
  // show asks for the text area (600 × 520: cells of 6 × 13) with the
  // device attributes, and a sixel terminal for its largest picture.
  struct Case {
    std::string largest;  // the answer to XTSMGRAPHICS, if any
    std::string size;     // of the sixel picture, in whole bands
  };
  const Case cases[] = {
      {"", "600;378"},                    // the width decides: 375 rows
      {"\x1b[?2;0;300;200S", "300;192"},  // 187 rows
      {"\x1b[?2;3;0;0S", "600;378"},      // a failure names no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TestMachine m;
    m.pcsim({"mode", "4"});
    PtyProcess show({"pcsim", "show"}, {"PCSIM_MACHINE=" + m.machine_dir.path},
                    m.work_dir.path, 40, 100, false, 20);
    std::string seen;
    ASSERT_TRUE(read_until(show, "\x1b[14t\x1b[c", &seen)) << seen;
    std::string answer = "\x1b[4;520;600t\x1b[?63;1;4c";
    ASSERT_EQ(write(show.master(), answer.data(), answer.size()),
              ssize_t(answer.size()));
    ASSERT_TRUE(read_until(show, "\x1b[?2;1;0S\x1b[c", &seen)) << seen;
    answer = c.largest + "\x1b[?63;1;4c";
    ASSERT_EQ(write(show.master(), answer.data(), answer.size()),
              ssize_t(answer.size()));
    PtyResult r = show.finish();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE((seen + r.output).find("\x1bP0;1;0q\"1;1;" + c.size),
              std::string::npos)
        << seen + r.output;
  }
}

}  // namespace
