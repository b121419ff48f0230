// pcsim view on PCX files that other programs made (netpbm's encoder and
// ImageMagick, from the project's sample picture): the screen it writes is
// what netpbm's decoder makes of the file, within the DAC's precision. And
// the mode it chooses, the files it refuses, and what it leaves behind.
#include <gtest/gtest.h>
#include <stdint.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/netpbm_image.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

// Runs the real view command on PCX files and checks its exit code, messages, chosen mode and
// pixels. The files come mainly from two sources: pipelines of netpbm, ImageMagick or Ghostscript
// run through shell(), most of whose results expect_view_as_decoded() compares with pcxtoppm's
// decoding, and small files put together by pcx_file(), which need none of those programs. Each
// test has a TestMachine of its own, so a mode or mount does not reach the next test; within a
// test the cases share the machine and often the file names, each case overwriting the last.
const std::string kSample = std::string(SOURCE_DIR) + "/samples/SUNSET19.PCX";

// Only three programs stand for the whole package; the others, such as pamscale and pnmquant, are
// simply looked up in PATH by the pipelines.
bool netpbm_installed() {
  return access("/usr/bin/pcxtoppm", X_OK) == 0 &&
         access("/usr/bin/ppmtopcx", X_OK) == 0 &&
         access("/usr/bin/pngtopam", X_OK) == 0;
}

// The output is searched as well as the exit code, since another program may be called convert.
bool imagemagick_installed() {
  RunResult r = run_program({"/bin/sh", "-c", "convert -version"});
  return r.exit_code == 0 &&
         r.out.find("Version: ImageMagick") != std::string::npos;
}

// For a pipeline the exit code is that of its last command, so a failure in an earlier stage shows
// only through what the last one makes of its input.
RunResult shell(const std::string& command) {
  return run_program({"/bin/sh", "-c", command});
}

// Views `pcx` and compares the screenshot, from the picture's place on,
// with netpbm's decoding of it: every channel within `tolerance`. With
// `crop`, the view is asked to crop, and netpbm's decoding is cut to the
// top-left part that the screen holds.
void expect_view_as_decoded(const TestMachine& m, const std::string& pcx,
                            int mode, int tolerance, int left = 0, int top = 0,
                            bool crop = false) {
  std::string png = m.work_dir.path + "/view.png";
  RunResult view = crop ? m.run({"pcsim", "view", "--crop", pcx, png})
                        : m.run({"pcsim", "view", pcx, png});
  // An ASSERT here leaves this helper alone: the test that called it carries on with its next
  // case, though it is marked as failed.
  ASSERT_EQ(view.exit_code, 0) << view.err;
  EXPECT_EQ(view.out, "mode " + std::to_string(mode) + "\n");
  RgbImage reference, screen;
  RunResult decoded = run_program({"/usr/bin/pcxtoppm", pcx});
  if (crop) {
    const GraphicsMode& screen_mode = graphics_mode(mode);
    // Replaces the full decoding above with one cut to the mode's size, so the comparison below
    // covers just the part that the screen can hold. The path is in quotes because it passes
    // through the shell here, unlike in the direct run.
    decoded = shell("pcxtoppm '" + pcx + "' | pamcut -left 0 -top 0 -width " +
                    std::to_string(screen_mode.width) + " -height " +
                    std::to_string(screen_mode.height));
    EXPECT_NE(view.err.find("shown is its top-left " +
                            std::to_string(screen_mode.width) + " x " +
                            std::to_string(screen_mode.height)),
              std::string::npos)
        << view.err;
  }
  ASSERT_TRUE(parse_ppm(decoded.out, &reference)) << decoded.err;
  RunResult shot = run_program({"/usr/bin/pngtopam", png});
  ASSERT_TRUE(parse_ppm(shot.out, &screen)) << shot.err;
  // These two bounds keep the index into the screen's bytes valid in the loops below. For the
  // picture placed at 16,10 they read 16 + 600 <= 640 and 10 + 150 <= 200.
  ASSERT_LE(left + reference.width, screen.width);
  ASSERT_LE(top + reference.height, screen.height);
  int wrong = 0, worst = 0;
  for (int y = 0; y < reference.height; ++y)
    for (int x = 0; x < reference.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // Three bytes a pixel, row after row: in a picture 320 wide, channel 1 of pixel 2,1 is
        // byte (320 + 2) * 3 + 1 = 967.
        int want = reference.bytes[(size_t(y) * reference.width + x) * 3 + c];
        int seen =
            screen.bytes[(size_t(top + y) * screen.width + left + x) * 3 + c];
        worst = std::max(worst, std::abs(want - seen));
        // The count goes up only for a channel out of tolerance, because && stops before wrong++
        // otherwise. The first three are reported one by one and the rest just counted, so a
        // wholly wrong picture does not flood the log.
        if (std::abs(want - seen) > tolerance && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": "
                        << seen << ", netpbm " << want;
      }
  EXPECT_EQ(wrong, 0) << "worst difference " << worst;
}

// The 16 standard colours, for pictures that the Tandy modes can show.
std::string standard_colours_ppm(int count) {
  // The order matters: a count of 4 takes the first four rows, black, blue, green and cyan, as the
  // map for the 2-bit Tandy case. The count must not exceed 16.
  static const uint8_t kColours[16][3] = {
      {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
      {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
      {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  // A raw PPM one row high: the header gives width, height and the largest sample, and the colours
  // follow as three bytes each. The explicit length of 3 below is needed because a sample may be
  // 0, which would end a C string.
  std::string ppm = "P6\n" + std::to_string(count) + " 1\n255\n";
  for (int i = 0; i < count; ++i)
    ppm.append(reinterpret_cast<const char*>(kColours[i]), 3);
  return ppm;
}

TEST(View, NetpbmPicturesLookAsNetpbmDecodesThem) {
  if (!netpbm_installed()) GTEST_SKIP() << "netpbm is not installed";
  TestMachine m;
  const std::string dir = m.work_dir.path;
  write_file(dir + "/standard4.ppm", standard_colours_ppm(4));
  write_file(dir + "/standard16.ppm", standard_colours_ppm(16));
  // The sample, smoothed into many colours, at a size.
  auto scene = [&](int width, int height) {
    // Ends without a redirection of its output, so that a case's pipeline can be joined on with a
    // further |. Width and height are set separately, so the sample is stretched to fit and its
    // proportions are not kept.
    return "pcxtoppm '" + kSample + "' | pamscale -width " +
           std::to_string(width) + " -height " + std::to_string(height) +
           " | pnmsmooth -width 5 -height 5 2>/dev/null";
  };
  // The place in left and top has to repeat -xpos and -ypos of the pipeline. Tolerance is 0 for
  // the two Tandy cases, whose pictures are first remapped to the standard colours and so must
  // match exactly; the others allow 3 for the DAC's rounding.
  const struct {
    const char* name;
    std::string pipeline;  // the rest after the scene, ending in ppmtopcx
    int width, height, mode, tolerance, left, top;
  } cases[] = {
      {"8 bits", "pnmquant 256 | ppmtopcx -8bit", 320, 200, 19, 3, 0, 0},
      {"1 bit, 640 x 200", "pnmquant 2 | ppmtopcx -packed", 640, 200, 6, 3, 0,
       0},
      {"1 bit, placed", "pnmquant 2 | ppmtopcx -packed -xpos 16 -ypos 10", 600,
       150, 6, 3, 16, 10},
      {"1 bit, 640 x 480", "pnmquant 2 | ppmtopcx -packed", 640, 480, 17, 3, 0,
       0},
      {"2 bits", "pnmquant 4 | ppmtopcx -packed", 320, 200, 4, 3, 0, 0},
      {"2 bits, Tandy",
       "pnmremap -mapfile=standard4.ppm -nofloyd | ppmtopcx -packed", 640, 200,
       10, 0, 0, 0},
      {"4 bits, Tandy",
       "pnmremap -mapfile=standard16.ppm -nofloyd | ppmtopcx -packed", 320, 200,
       9, 0, 0, 0},
      {"4 bits, 640 x 200", "pnmquant 16 | ppmtopcx -packed", 640, 200, 14, 3,
       0, 0},
      // Planes: a viewer run for each, with the map mask on it.
      {"1 bit in 2 planes", "pnmquant 4 | ppmtopcx -planes=2", 640, 480, 18, 3,
       0, 0},
      {"1 bit in 3 planes", "pnmquant 8 | ppmtopcx -planes=3", 320, 200, 13, 3,
       0, 0},
      {"1 bit in 4 planes", "pnmquant 16 | ppmtopcx", 640, 350, 16, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcx = dir + "/picture.pcx";
    // The cd lets pnmremap find standard4.ppm and standard16.ppm by their bare names.
    RunResult made = shell("cd '" + dir + "' && " + scene(c.width, c.height) +
                           " | " + c.pipeline + " >'" + pcx + "' 2>/dev/null");
    ASSERT_EQ(made.exit_code, 0) << made.err;
    expect_view_as_decoded(m, pcx, c.mode, c.tolerance, c.left, c.top);
  }
}

TEST(View, CropShowsTheTopLeftPartThatTheLargestModeHolds) {
  if (!netpbm_installed()) GTEST_SKIP() << "netpbm is not installed";
  TestMachine m;
  const std::string dir = m.work_dir.path;
  // The first size is too high for mode 19 by 40 rows and fits its width; the second is too large
  // both ways. In each case 320 x 200 pixels are left to compare.
  for (auto [width, height] : {std::pair{320, 240}, std::pair{640, 480}}) {
    SCOPED_TRACE(width);
    std::string pcx = dir + "/large.pcx";
    RunResult made =
        shell("pcxtoppm '" + kSample + "' | pamscale -width " +
              std::to_string(width) + " -height " + std::to_string(height) +
              " | pnmsmooth -width 5 -height 5 2>/dev/null | pnmquant 256 "
              "2>/dev/null | ppmtopcx -8bit >'" +
              pcx + "' 2>/dev/null");
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // Asked first without --crop, the same file has to be refused with a hint at that option; only
    // then is it viewed with the crop.
    RunResult refused = m.run({"pcsim", "view", pcx, dir + "/x.png"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("the largest is mode 19, 320 x 200); --crop "
                               "shows its top-left part there"),
              std::string::npos)
        << refused.err;
    expect_view_as_decoded(m, pcx, 19, 3, 0, 0, true);
  }
}

// An 8-bit 320 x 200 picture of few colours and long runs, written as
// some encoders do, every byte a run of its own: 128,897 bytes, where a
// plain re-encoding takes a few thousand. `mark` is the byte before its
// palette, 0Ch where netpbm looks for it; without one the file ends with
// its data, as a file of no palette of its own. `rows` fewer than 200
// make a shorter picture.
std::string poorly_encoded(std::optional<uint8_t> mark, int rows = 200) {
  PcxFields h;
  h.x_max = 319;
  h.y_max = uint16_t(rows - 1);
  h.bytes_per_line = 320;
  std::vector<uint8_t> data(size_t(rows) * 640);
  for (size_t at = 0; at < data.size(); at += 2) {
    int x = int(at / 2 % 320), y = int(at / 640);
    data[at] = 0xC1;
    data[at + 1] = uint8_t((x / 16 + y / 20) % 32);
  }
  if (mark) {
    data.push_back(*mark);
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) data.push_back(uint8_t(i * (c + 3)));
  }
  return pcx_text(::pcx_file(h, data));
}

// Every refusal's suggestion, run as it is given on the file it is given
// for, makes a copy that pcsim view shows: the least lossy that fits.
TEST(View, TheCopiesThatARefusalSuggestsAreShown) {
  if (!netpbm_installed()) GTEST_SKIP() << "netpbm is not installed";
  TestMachine m;
  const std::string dir = m.work_dir.path;
  const char* const kNetpbm = "pcxtoppm 'refused file.pcx' ";
  const char* const kMagick = "convert 'refused file.pcx' ppm:- ";
  const std::string steps =
      "pgmramp -lr 320 200 | pamfunc -divisor 40 | pamfunc -multiplier 40 "
      ">r.pgm && pgmramp -tb 320 200 >g.pgm && rgb3toppm r.pgm g.pgm g.pgm";
  const struct {
    const char* name;
    std::string make;   // a shell command that writes the refused file
    std::string bytes;  // or the file itself
    std::string copy;   // what the refusal offers
    int mode;           // the copy's mode
    const char* reads;  // the command's first step, which reads the file
  } cases[] = {
      {"24-bit of 256 colours", "pcxtoppm '" + kSample + "' | ppmtopcx -24bit",
       "", "a lossless 8-bit copy", 19, kNetpbm},
      {"24-bit of many colours in long runs", steps + " | ppmtopcx -24bit", "",
       "a 256-colour copy", 19, kNetpbm},
      {"noise beyond the viewer's limit",
       "pgmnoise 320 200 | pgmtoppm white | ppmtopcx -8bit", "",
       "a smaller copy", 19, kNetpbm},
      {"poorly encoded, beyond the viewer's limit", "", poorly_encoded(0x0C),
       "a lossless 8-bit copy", 19, kNetpbm},
      {"no palette mark for netpbm", "", poorly_encoded(0x00),
       "a lossless 8-bit copy", 19, kMagick},
      {"no palette at all, which ImageMagick cannot read either", "",
       poorly_encoded(std::nullopt), "a lossless 8-bit copy", 19,
       "pcsim recode 'refused file.pcx' - "},
      {"ending early", "", poorly_encoded(std::nullopt).substr(0, 100000),
       "a lossless 8-bit copy", 19, "pcsim recode 'refused file.pcx' - "},
      {"two colours at 8 bits, 410 x 480",
       "pgmramp -lr 410 480 | pgmtopbm -threshold | ppmtopcx -8bit", "",
       "a 1-bit copy", 17, kNetpbm},
      {"16 greys at 8 bits, 640 x 480",
       "pgmramp -tb 640 480 | pamfunc -divisor 17 | pamfunc -multiplier 17 "
       "| ppmtopcx -8bit",
       "", "a 16-colour copy", 18, kNetpbm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reads == kMagick && !imagemagick_installed()) continue;
    if (c.make.empty())
      write_file(dir + "/refused file.pcx", c.bytes);
    else
      ASSERT_EQ(shell("cd '" + dir + "' && (" + c.make +
                      ") >'refused file.pcx' 2>/dev/null")
                    .exit_code,
                0);
    RunResult refused = m.run({"pcsim", "view", "refused file.pcx", "r.png"});
    ASSERT_EQ(refused.exit_code, 1);
    std::string offer = c.copy + " shows";
    size_t at = refused.err.find(offer);
    ASSERT_NE(at, std::string::npos) << refused.err;
    at = refused.err.find(": ", at) + 2;
    std::string command = refused.err.substr(at);
    command.pop_back();  // the newline
    EXPECT_LT(command.find(c.reads), command.find(" | ")) << command;
    std::string copy = command.substr(command.rfind('>') + 1);
    run_program({"/bin/rm", "-f", dir + "/" + copy});
    ASSERT_EQ(
        shell("cd '" + dir + "' && " + command + " 2>/dev/null").exit_code, 0)
        << command;
    RunResult shown = m.run({"pcsim", "view", copy, "shown.png"});
    EXPECT_EQ(shown.exit_code, 0) << command << ": " << shown.err;
    EXPECT_EQ(shown.out, "mode " + std::to_string(c.mode) + "\n");
  }
}

// A file recoded looks as it did, in a fraction of its bytes, with or
// without a palette of its own, whole or ending early.
TEST(View, ARecodedFileLooksAsTheFileDid) {
  TestMachine m;
  const std::string dir = m.work_dir.path;
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"its own palette", poorly_encoded(0x0C, 80)},
      {"no palette", poorly_encoded(std::nullopt, 80)},
      {"ending in its 40th row",
       poorly_encoded(std::nullopt, 80).substr(0, 128 + 39 * 640 + 101)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir + "/poor.pcx", c.file);
    m.pcsim({"recode", "poor.pcx", "recoded.pcx"});
    EXPECT_LT(read_file(dir + "/recoded.pcx").size(),
              read_file(dir + "/poor.pcx").size() / 4);
    m.pcsim({"view", "poor.pcx", "poor.png"});
    m.pcsim({"view", "recoded.pcx", "recoded.png"});
    EXPECT_EQ(read_file(dir + "/recoded.png"), read_file(dir + "/poor.png"));
  }
  RunResult missing = m.run({"pcsim", "recode", "none.pcx", "out.pcx"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "pcsim recode: no file none.pcx\n");
}

}  // namespace

namespace {

// A PCX file of a header, a palette and a few bytes of data, as large as
// `size` when that is larger.
std::string pcx_file(int bits, int planes, int xmax, int ymax,
                     size_t size = 0) {
  PcxFields h;
  h.bits_per_pixel = uint8_t(bits);
  h.planes = uint8_t(planes);
  h.x_max = uint16_t(xmax);
  h.y_max = uint16_t(ymax);
  // The division rounds down: 640 pixels of 1 bit give 80 bytes, 101 pixels give 12. One pixel of
  // 1 bit gives 0, which the refusal test uses for its file without a line length.
  h.bytes_per_line = uint16_t((xmax + 1) * bits / 8);
  h.colours[1][0] = 0x80;  // colour 1 not black
  // The leading :: picks the function from the support header, which this function's own name
  // hides inside the namespace.
  std::vector<uint8_t> file = ::pcx_file(h, {0x01, 0x02, 0x03});
  // Only ever lengthens the file; a size of 0, the default, leaves it as built.
  if (file.size() < size) file.resize(size, 0x11);
  return pcx_text(file);
}

TEST(View, ChoosesTheSmallestModeThatTheFilesPackingFits) {
  TestMachine m;
  // xmax and ymax are the last column and row, so the picture is one larger each way. To 320,10 at
  // 2 bits is 321 pixels wide, one too many for mode 4, hence mode 10; to 100,200 at 1 bit is 201
  // rows, one too many for mode 6, hence mode 17.
  const struct {
    int bits, planes, xmax, ymax, mode;
  } cases[] = {
      {1, 1, 639, 199, 6},  {1, 1, 100, 200, 17}, {1, 1, 639, 479, 17},
      {2, 1, 319, 199, 4},  {2, 1, 320, 10, 10},  {4, 1, 319, 199, 9},
      {4, 1, 639, 199, 14}, {8, 1, 319, 199, 19}, {1, 4, 319, 199, 13},
      {1, 3, 639, 349, 16}, {1, 4, 639, 479, 18}, {1, 2, 400, 20, 16},
  };
  std::string file = m.work_dir.path + "/picture.pcx";
  std::string png = m.work_dir.path + "/picture.png";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, " << c.planes << " planes, to " << c.xmax
                 << "," << c.ymax);
    write_file(file, pcx_file(c.bits, c.planes, c.xmax, c.ymax));
    RunResult r = m.run({"pcsim", "view", file, png});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "mode " + std::to_string(c.mode) + "\n");
    // Asks the machine itself, as the view has to leave it in the mode that it printed.
    EXPECT_EQ(m.pcsim({"mode"}).out, std::to_string(c.mode) + "\n");
  }
}

// The modes of 16 fixed colours show a file's own colours as the nearest
// of them, and the view says so; a file of no palette of its own needs no
// word.
TEST(View, AModeOfFixedColoursSaysSo) {
  TestMachine m;
  std::string file = m.work_dir.path + "/packed.pcx";
  std::string png = m.work_dir.path + "/packed.png";
  write_file(file, pcx_file(4, 1, 319, 199));
  RunResult noted = m.run({"pcsim", "view", file, png});
  EXPECT_EQ(noted.exit_code, 0) << noted.err;
  EXPECT_EQ(noted.out, "mode 9\n");
  EXPECT_NE(noted.err.find("pcsim view: note: mode 9 has 16 fixed colours, "
                           "so " +
                           file + " is shown in the nearest of them\n"),
            std::string::npos)
      << noted.err;
  write_file(file, pcx_file(2, 1, 639, 199));
  RunResult wide = m.run({"pcsim", "view", file, png});
  EXPECT_EQ(wide.out, "mode 10\n");
  EXPECT_NE(wide.err.find("mode 10 has 16 fixed colours"), std::string::npos)
      << wide.err;
  write_file(file, pcx_file(4, 1, 639, 199));
  RunResult free_colours = m.run({"pcsim", "view", file, png});
  EXPECT_EQ(free_colours.out, "mode 14\n");
  EXPECT_EQ(free_colours.err.find("fixed colours"), std::string::npos)
      << free_colours.err;
}

TEST(View, GhostscriptsPlanarPicturesLookAsNetpbmDecodesThem) {
  if (!netpbm_installed()) GTEST_SKIP() << "netpbm is not installed";
  if (shell("gs -h >/dev/null").exit_code != 0)
    GTEST_SKIP() << "Ghostscript is not installed";
  TestMachine m;
  const std::string dir = m.work_dir.path;
  // At the 72 dots per inch given below, a PostScript point is one pixel, so the page comes out as
  // 300 x 180 and fits the 320 x 200 of mode 13.
  write_file(dir + "/page.ps",
             "%!PS\n<< /PageSize [300 180] >> setpagedevice\n"
             "1 0 0 setrgbcolor 10 10 120 80 rectfill\n"
             "0 0 1 setrgbcolor 90 60 150 100 rectfill\n"
             "0 0.6 0 setrgbcolor 20 160 moveto 280 20 lineto 9 setlinewidth "
             "stroke\n1 1 0 setrgbcolor 230 130 30 0 360 arc fill\nshowpage\n");
  RunResult made = shell("cd '" + dir +
                         "' && gs -q -dNOPAUSE -dBATCH "
                         "-sDEVICE=pcx16 -r72 -sOutputFile=page.pcx page.ps");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  expect_view_as_decoded(m, dir + "/page.pcx", 13, 3);
}

TEST(View, ImageMagickPicturesLookAsNetpbmDecodesThem) {
  if (!netpbm_installed()) GTEST_SKIP() << "netpbm is not installed";
  if (!imagemagick_installed()) GTEST_SKIP() << "ImageMagick is not installed";
  TestMachine m;
  // The space in the name checks that the path stays one argument on its way through view and
  // pcxtoppm; in the pipeline the quotes around the pcx: target do the same.
  std::string pcx = m.work_dir.path + "/magick picture.pcx";
  RunResult made =
      shell("pcxtoppm '" + kSample +
            "' | pnmsmooth -width 7 -height 7 2>/dev/null | "
            "convert ppm:- +dither -colors 256 -type Palette 'pcx:" +
            pcx + "'");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  expect_view_as_decoded(m, pcx, 19, 3);
}

TEST(View, RefusesWhatNoModeShowsInOneLine) {
  TestMachine m;
  const std::string dir = m.work_dir.path;
  // Each names the reason and what would show the file.
  const std::string bad = dir + "/bad.pcx";
  const struct {
    const char* name;
    std::string file;
    std::string says;
  } cases[] = {
      {"8 bits, too high", pcx_file(8, 1, 319, 200),
       "a 320 x 201 picture at 8 bits per pixel is larger than every mode "
       "that shows it (the largest is mode 19, 320 x 200); --crop shows its "
       "top-left part there"},
      {"true colour", pcx_file(8, 3, 319, 199),
       "is in 24-bit colour, which no video mode shows; a lossless 8-bit "
       "copy shows: pcxtoppm " +
           bad + " | ppmtopcx -8bit >copy.pcx"},
      // Nothing here knows the colours of such a file.
      {"2 bits in 2 planes", pcx_file(2, 2, 319, 199),
       "has 2 bits per pixel in 2 planes, and no video mode is packed so, "
       "nor does netpbm read it to a copy\n"},
      // Its data runs to its end, where a palette would be: netpbm and
      // ImageMagick find none.
      {"too long for the viewer", pcx_file(8, 1, 319, 199, 55816),
       "is 55816 bytes; viewpict reads files of up to 55815 bytes (its own "
       "limit); a lossless 8-bit copy shows: " BIN_DIR "/pcsim recode " +
           bad + " - | pcxtoppm | ppmtopcx -8bit >copy.pcx\n"},
      {"planes without a line length", pcx_file(1, 4, 0, 199),
       "its header gives no bytes per line, so its planes cannot be told "
       "apart"},
      {"not a PCX file", "P6\n1 1\n255\n\x01\x02\x03", "not a PCX file"},
      {"cut in its header", pcx_file(8, 1, 319, 199).substr(0, 100),
       "shorter than its header"},
  };
  m.pcsim({"mode", "4"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(bad, c.file);
    RunResult r = m.run({"pcsim", "view", bad, dir + "/bad.png"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("pcsim view: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
  RunResult missing =
      m.run({"pcsim", "view", dir + "/none.pcx", dir + "/x.png"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(m.run({"pcsim", "view", "a.pcx", "a.png", "more"}).exit_code, 2);
  EXPECT_EQ(m.pcsim({"mode"}).out, "4\n") << "no refusal sets a mode";
  EXPECT_EQ(access((dir + "/bad.png").c_str(), F_OK), -1);
}

TEST(View, AFileThatEndsEarlyIsShownAsTheViewerShowsItWithANote) {
  TestMachine m;
  std::string file = m.work_dir.path + "/short.pcx";
  // Two whole rows of value 9 and three bytes of the third.
  std::string picture = pcx_file(8, 1, 319, 199).substr(0, 128);
  // Byte E8 is C0 plus 40, a run of 40 pixels, so 640 / 40 = 16 runs fill two rows of 320. The C3
  // after the loop is a run of 3 and covers columns 0 to 2 of the third row.
  for (int run = 0; run < 640; run += 40) picture += "\xE8\x09";
  picture += "\xC3\x09";
  write_file(file, picture);
  RunResult r = m.run({"pcsim", "view", file, m.work_dir.path + "/s.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "pcsim view: note: " + file +
                       " ends early, with 2 of its 200 rows whole; shown as "
                       "the viewer shows it\n");
  std::vector<uint8_t> pixels = m.pixels();
  // Index 642 is the last pixel that the file supplies and 643 the first that it does not; with
  // the start of the next row they show that the rest of the screen stays 0.
  EXPECT_EQ(pixels[2 * 320 + 2], 9);
  EXPECT_EQ(pixels[2 * 320 + 3], 0);
  EXPECT_EQ(pixels[3 * 320], 0);
}

TEST(View, AnyHostNameIsReachedWithoutTouchingTheUsersDrives) {
  TestMachine m;
  TempDir pictures, other;
  std::string sub = other.path + "/SUB";
  ASSERT_EQ(system(("mkdir '" + sub + "'").c_str()), 0);
  // A picture of its own on D:, under the name the view gives its copy.
  write_file(other.path + "/VIEW.PCX", pcx_file(8, 1, 9, 9));
  m.pcsim({"mount", "D:", other.path});
  // Gives D: a current directory of its own and then returns to C:, so the end of the test can
  // check both the current drive and the directory remembered for D:.
  m.pcsim({"cd", "D:\\SUB"});
  m.pcsim({"cd", "C:"});
  std::string settings = read_file(m.machine_dir.path + "/settings");
  std::string file = pictures.path + "/a picture with a long name.pcx";
  std::string picture = pcx_file(8, 1, 319, 199);
  // C5 07 is a run of five 7s, and 08, being below C0, stands for a single pixel. The screen
  // therefore starts 7 7 7 7 7 8 0, which the small picture already on D: would not give.
  write_file(file, picture.substr(0, 128) + std::string("\xC5\x07\x08", 3));
  RunResult r = m.run({"pcsim", "view", file, m.work_dir.path + "/v.png"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<uint8_t> pixels = m.pixels();
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 7),
            (std::vector<uint8_t>{7, 7, 7, 7, 7, 8, 0}));
  // Compared byte for byte, so even a mount that was added and left behind would show.
  EXPECT_EQ(read_file(m.machine_dir.path + "/settings"), settings);
  EXPECT_EQ(m.pcsim({"cd"}).out, "C:\\\n");
  m.pcsim({"cd", "D:"});
  EXPECT_EQ(m.pcsim({"cd"}).out, "D:\\SUB\n");
}

TEST(View, WithoutAnOutputFileTheScreenIsDrawnHere) {
  TestMachine m;
  std::string file = m.work_dir.path + "/picture.pcx";
  // Every pixel of value 1, which the file's palette makes 40 80 C0.
  std::string picture = pcx_file(8, 1, 319, 199).substr(0, 128);
  // Eight runs of 40 make each row. With the whole picture in one colour, scaling it down to the
  // small terminal cannot mix in another, so the expected colour does not depend on the size.
  for (int row = 0; row < 200; ++row)
    for (int run = 0; run < 320; run += 40) picture += "\xE8\x01";
  picture += '\x0C';
  std::string palette(768, '\0');
  // Entries take three bytes each, so colour 1 is bytes 3 to 5. All the others stay black.
  palette[3] = '\x40';
  palette[4] = '\x80';
  palette[5] = '\xC0';
  write_file(file, picture + palette);
  RunResult r = run_program(
      {"pcsim", "view", file}, "",
      {"PCSIM_MACHINE=" + m.machine_dir.path, "COLUMNS=20", "LINES=6"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.out.rfind("mode 19\n", 0), 0u) << r.out;
  // The DAC keeps 6 bits of each sample: 40, 80 and C0 hex become 16, 32 and 48 of 63, which
  // scaled back to 255 are 65, 130 and 194.
  EXPECT_NE(r.out.find("\x1b[38;2;65;130;194m"), std::string::npos) << r.out;
}

TEST(View, AProgramRefusesARunMountOfAnotherForm) {
  TestMachine m;
  // Each value breaks the form in one way: a path that does not start with a slash, a digit for
  // the drive letter, and no colon or path at all.
  for (const char* value : {"D:relative", "1:/tmp", "D"}) {
    RunResult r = run_program({"viewpict", "X"}, "",
                              {"PCSIM_MACHINE=" + m.machine_dir.path,
                               std::string("PCSIM_RUN_MOUNT=") + value},
                              m.work_dir.path);
    EXPECT_EQ(r.exit_code, 1) << value;
    EXPECT_EQ(r.err, "viewpict: PCSIM_RUN_MOUNT must be X:/host/directory\n");
  }
}

// The sample for mode 19 is drawn for the mode's default colours, and its
// own palette holds them: viewed with its palette loaded, it looks as
// viewpict shows it in the mode's defaults, pixel for pixel.
TEST(View, TheModeNineteenSampleCarriesTheModesDefaultColours) {
  TestMachine m;
  // Copied into the work directory because viewpict is given the bare DOS name SUNSET19, while
  // view takes the host path as it is.
  write_file(m.work_dir.path + "/SUNSET19.PCX", read_file(kSample));
  ASSERT_EQ(m.run({"pcsim", "mode", "19"}).exit_code, 0);
  ASSERT_EQ(m.run({"viewpict", "SUNSET19"}).exit_code, 0);
  const std::string defaults = m.work_dir.path + "/defaults.png";
  const std::string viewed = m.work_dir.path + "/viewed.png";
  // Has to be taken before the view, which loads the file's own palette; after it the defaults
  // would no longer be on the screen.
  ASSERT_EQ(m.run({"pcsim", "screenshot", defaults}).exit_code, 0);
  RunResult view = m.run({"pcsim", "view", kSample, viewed});
  ASSERT_EQ(view.exit_code, 0) << view.err;
  // Compares inside EXPECT_TRUE, so a mismatch prints the message below and not the bytes of two
  // PNG files.
  EXPECT_TRUE(read_file(defaults) == read_file(viewed))
      << "the sample's palette differs from mode 19's default colours";
}

}  // namespace
