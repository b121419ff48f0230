// pcsim among netpbm's and poppler's tools, through the real binaries in
// shell pipelines: pixel values out and in with standard input and output
// and the mode's maxval, and a print previewed as PNG, PBM and PDF, the
// PDF at the paper's size and with the very dots of the other two.
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/netpbm_image.h"
#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"

namespace {

bool have(const char* tool) {
  return run_program({"/bin/sh", "-c", std::string("command -v ") + tool})
             .exit_code == 0;
}

// Runs a bash pipeline (with pipefail) on machine `m`, in its work
// directory, with the build's programs first on the PATH.
RunResult shell(const TestMachine& m, const std::string& script,
                const std::string& input = "") {
  return run_program({"/bin/bash", "-o", "pipefail", "-c", script}, input,
                     {"PCSIM_MACHINE=" + m.machine_dir.path,
                      "PATH=" + std::string(BIN_DIR) + ":" + getenv("PATH")},
                     m.work_dir.path);
}

// A grey PNG of any depth as 8-bit values, as a viewer shows it.
bool read_grey_png(const std::string& path, std::vector<uint8_t>* grey,
                   int* width, int* height) {
  PngPicture png;
  if (!read_png(path, &png) || png.colour_type != PNG_COLOR_TYPE_GRAY)
    return false;
  *width = png.width;
  *height = png.height;
  *grey = png.samples;
  return true;
}

TEST(Netpbm, PixelsGoThroughNetpbmAtTheModesMaxval) {
  if (!have("pnmdepth") || !have("pnmtopng"))
    GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    int mode, width, height, maxval;
  } cases[] = {{4, 320, 200, 3},
               {6, 640, 200, 1},
               {13, 320, 200, 15},
               {19, 320, 200, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    TestMachine m;
    m.pcsim({"mode", std::to_string(c.mode)});
    std::vector<uint8_t> values(c.width * c.height);
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = uint8_t(i * 7 % (c.maxval + 1));
    m.draw(values, c.width, c.height);

    RunResult raw = m.run({"pcsim", "pixels", "-"});
    ASSERT_EQ(raw.exit_code, 0) << raw.err;
    Netpbm image;
    ASSERT_TRUE(parse_netpbm(raw.out, &image));
    EXPECT_EQ(image.maxval, c.maxval);
    EXPECT_TRUE(image.data == std::string(values.begin(), values.end()));

    // Scaled to the full grey range, value v of maxval M is v * 255 / M
    // in the PNG as an 8-bit grey picture.
    RunResult png =
        shell(m, "pcsim pixels - | pnmdepth 255 | pnmtopng > screen.png");
    ASSERT_EQ(png.exit_code, 0) << png.err;
    int width = 0, height = 0;
    std::vector<uint8_t> grey;
    ASSERT_TRUE(
        read_grey_png(m.work_dir.path + "/screen.png", &grey, &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    ASSERT_EQ(grey.size(), values.size());
    int wrong = 0;
    for (size_t i = 0; i < values.size(); ++i)
      wrong += grey[i] != values[i] * 255 / c.maxval;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Netpbm, APgmOfAnyMaxvalIsDrawnAsItStandsFromStandardInput) {
  if (!have("pgmramp")) GTEST_SKIP() << "netpbm is not installed";
  TestMachine m;
  m.pcsim({"mode", "4"});
  RunResult ramp = shell(m, "pgmramp -lr 320 200 | pnmdepth 3");
  ASSERT_EQ(ramp.exit_code, 0) << ramp.err;
  RunResult drawn = shell(m, "pgmramp -lr 320 200 | pnmdepth 3 | pcsim draw -");
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  Netpbm sent, back;
  ASSERT_TRUE(parse_netpbm(ramp.out, &sent));
  ASSERT_EQ(sent.maxval, 3);
  ASSERT_TRUE(parse_netpbm(m.pcsim({"pixels", "-"}).out, &back));
  EXPECT_EQ(back.maxval, 3);
  EXPECT_TRUE(back.data == sent.data);
  EXPECT_EQ(back.data.find_first_not_of(std::string("\0\1\2\3", 4)),
            std::string::npos);
  // A maxval of 1 gives values 0 and 1, as they stand.
  RunResult ones = shell(
      m, "pgmramp -lr 320 200 | pnmdepth 1 | pcsim draw - && pcsim pixels -");
  ASSERT_EQ(ones.exit_code, 0) << ones.err;
  ASSERT_TRUE(parse_netpbm(ones.out, &back));
  EXPECT_EQ(back.data.find_first_not_of(std::string("\0\1", 2)),
            std::string::npos);
  EXPECT_NE(back.data.find('\1'), std::string::npos);
}

const std::string kEsc = "\x1b";

// A machine whose printer 1 has captured two pages of grafdump's print of
// a mode-4 pattern, the first at `resolution` (none sent when 0), the
// second twice the size at 75 dpi.
void print_two_pages(const TestMachine& m, int resolution) {
  m.pcsim({"mode", "4"});
  std::vector<uint8_t> values(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      values[y * 320 + x] = ((x / 3) ^ (y / 2) ^ (x * y % 5 == 0)) % 4;
  m.draw(values, 320, 200);
  m.pcsim({"lpt-send", "1",
           (resolution ? "\\e*t" + std::to_string(resolution) + "R" : "") +
               "\\e*r1A"});
  ASSERT_EQ(m.run({"grafdump", "WINDOW=0,0,319,99"}).exit_code, 0);
  m.pcsim({"lpt-send", "1", "\\e*rB\\f\\eE\\e*r1A"});
  ASSERT_EQ(
      m.run({"grafdump", "ASPECT=1,1,2,2", "WINDOW=0,0,159,49"}).exit_code, 0);
  m.pcsim({"lpt-send", "1", "\\e*rB\\f"});
}

TEST(PreviewFormats, PdfPagesHaveThePapersSizeAndTheDotsOfPngAndPbm) {
  if (!have("pdfinfo") || !have("pdftoppm") || !have("pngtopnm"))
    GTEST_SKIP() << "poppler-utils or netpbm is not installed (apt-get install "
                    "poppler-utils netpbm)";
  struct Case {
    int resolution;  // sent with ESC*t#R, 0 for none
    int dpi;         // the page's
  } cases[] = {{0, 75}, {150, 150}, {300, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE("resolution " + std::to_string(c.resolution));
    TestMachine m;
    print_two_pages(m, c.resolution);
    for (const char* out : {"print.pdf", "print.png", "print.pbm"}) {
      RunResult r = m.run({"pcsim", "preview", "--crop", "lpt1", out});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      std::string name = out;
      EXPECT_EQ(r.out, name == "print.pdf"
                           ? "print.pdf\n"
                           : name + "\n" + "print-2" + name.substr(5) + "\n");
    }
    RunResult info = shell(m, "pdfinfo -f 1 -l 2 print.pdf");
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           2\n"), std::string::npos)
        << info.out;
    for (int page = 1; page <= 2; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      std::string suffix = page == 1 ? "" : "-2";
      int dpi = page == 1 ? c.dpi : 75;
      std::string number = std::to_string(page);
      RunResult back = shell(m, "pdftoppm -mono -r " + std::to_string(dpi) +
                                    " -f " + number + " -l " + number +
                                    " -singlefile print.pdf back-" + number);
      ASSERT_EQ(back.exit_code, 0) << back.err;
      Netpbm pbm, png, pdf;
      ASSERT_TRUE(parse_netpbm(
          read_file(m.work_dir.path + "/print" + suffix + ".pbm"), &pbm));
      RunResult png_dots = shell(m, "pngtopnm print" + suffix + ".png");
      ASSERT_TRUE(parse_netpbm(png_dots.out, &png)) << png_dots.err;
      ASSERT_TRUE(parse_netpbm(
          read_file(m.work_dir.path + "/back-" + std::to_string(page) + ".pbm"),
          &pdf));
      EXPECT_EQ(pbm.magic, "P4");
      if (page == 1) {
        // grafdump's rows carry one byte past their dots.
        EXPECT_EQ(pbm.width, 328);
        EXPECT_EQ(pbm.height, 100);
      }
      EXPECT_EQ(png.magic, "P4");
      EXPECT_EQ(png.width, pbm.width);
      EXPECT_EQ(png.height, pbm.height);
      EXPECT_TRUE(png.data == pbm.data);
      EXPECT_EQ(pdf.width, pbm.width);
      EXPECT_EQ(pdf.height, pbm.height);
      EXPECT_TRUE(pdf.data == pbm.data);

      // Its size in points is the dots over the resolution, in inches.
      std::string label = "Page    " + std::to_string(page) + " size: ";
      size_t at = info.out.find(label);
      ASSERT_NE(at, std::string::npos) << info.out;
      double width = 0, height = 0;
      ASSERT_EQ(sscanf(info.out.c_str() + at + label.size(), "%lf x %lf",
                       &width, &height),
                2);
      EXPECT_NEAR(width, pbm.width * 72.0 / dpi, 0.005);
      EXPECT_NEAR(height, pbm.height * 72.0 / dpi, 0.005);
    }
  }
}

TEST(PreviewFormats, StandardInputAndOutputTakeOnePage) {
  TestMachine m;
  const std::string page = kEsc + "*r1A" + kEsc + "*b1W\xa5" + kEsc + "*rB\f";
  write_file(m.work_dir.path + "/one.prn", page);
  write_file(m.work_dir.path + "/two.prn", page + page);
  RunResult file = m.run({"pcsim", "preview", "--crop", "one.prn", "one.png"});
  ASSERT_EQ(file.exit_code, 0) << file.err;
  RunResult piped = m.run({"pcsim", "preview", "--crop", "-", "-"}, page);
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_TRUE(piped.out == read_file(m.work_dir.path + "/one.png"));
  RunResult pdf = m.run({"pcsim", "preview", "--crop", "two.prn", "two.pdf"});
  ASSERT_EQ(pdf.exit_code, 0) << pdf.err;

  RunResult two = m.run({"pcsim", "preview", "--crop", "two.prn", "-"});
  EXPECT_EQ(two.exit_code, 1);
  EXPECT_EQ(two.out, "");
  EXPECT_EQ(two.err,
            "pcsim preview: more than one page cannot go to standard output; "
            "name an output file to get each page\n");
}

// The README's recipe for a photograph: its first command block after
// "### Printing a photograph", as a shell script.
std::string photograph_recipe() {
  std::string readme = read_file(std::string(SOURCE_DIR) + "/README.md");
  size_t at = readme.find("### Printing a photograph");
  at = readme.find("\n    ", at);
  std::string script;
  while (at != std::string::npos && readme.compare(at, 5, "\n    ") == 0) {
    size_t end = readme.find('\n', at + 1);
    script += readme.substr(at + 5, end - at - 5) + "\n";
    at = end;
  }
  return script;
}

// The ink of a print as PBM dots: the bounding box of the black dots and
// the share of black in the whole page.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  double share = 0;
};
Ink ink_of(const Netpbm& dots) {
  Ink ink;
  size_t black = 0, stride = (dots.width + 7) / 8;
  for (int y = 0; y < dots.height; ++y)
    for (int x = 0; x < dots.width; ++x)
      if ((dots.data[y * stride + x / 8] >> (7 - x % 8)) & 1) {
        ++black;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  ink.share = double(black) / (double(dots.width) * dots.height);
  return ink;
}

// Runs the recipe on photo.pcx in `m`'s work directory, with `color` in
// place of its COLOR=-1, and reads the print's dots.
bool print_recipe(const TestMachine& m, const std::string& color,
                  Netpbm* dots) {
  std::string recipe = photograph_recipe();
  size_t at = recipe.find("COLOR=-1");
  EXPECT_NE(at, std::string::npos) << recipe;
  if (at == std::string::npos) return false;
  recipe.replace(at, 8, color);
  RunResult print = shell(
      m,
      "set -e\nrm -f print.prn photo.pdf\npcsim lpt 1 print.prn\n{\n" + recipe +
          "} >/dev/null\n"
          "pcsim preview --crop lpt1 print.png >/dev/null\n"
          "pngtopnm print.png\n",
      "");
  EXPECT_EQ(print.exit_code, 0) << recipe << print.err;
  return print.exit_code == 0 && parse_netpbm(print.out, dots);
}

bool have_recipe_tools() {
  for (const char* tool : {"pamditherbw", "pngtopnm", "pnmpad", "pamscale"})
    if (!have(tool)) return false;
  return true;
}

// The recipe dithers the picture to two colours and draws it in mode 17: a
// white-background picture prints ink on white with COLOR=-1 (colour 0,
// the dark dots), and the default COLOR prints the white instead;
// WINDOW=0,0,0,0 prints all 640 columns and 480 rows.
TEST(PreviewFormats, ADitheredPicturePrintsInkOnWhiteWithColorMinusOne) {
  if (!have_recipe_tools())
    GTEST_SKIP() << "netpbm is not installed (apt-get install netpbm)";
  TestMachine m;
  RunResult picture = shell(
      m,
      "pgmramp -lr 160 100 | pamfunc -divisor 2"
      " | pnmpad -white -left 80 -right 80 -top 50 -bottom 50 | ppmtopcx -8bit "
      "> photo.pcx");
  ASSERT_EQ(picture.exit_code, 0) << picture.err;
  double dark = -1;
  for (const char* color : {"COLOR=-1", "COLOR=0"}) {
    SCOPED_TRACE(color);
    Netpbm dots;
    ASSERT_TRUE(print_recipe(m, color, &dots));
    if (dark < 0) {
      const std::vector<uint8_t> screen = m.pixels();
      dark =
          double(std::count(screen.begin(), screen.end(), 0)) / screen.size();
      ASSERT_GT(dark, 0.1);
      ASSERT_LT(dark, 0.3);
    }
    // All 640 columns and a zero byte after them, every row once.
    EXPECT_EQ(dots.width, 648);
    EXPECT_EQ(dots.height, 480);
    // Within the dither's give, and the zero byte at each row's end.
    EXPECT_NEAR(ink_of(dots).share,
                color == std::string("COLOR=-1") ? dark : 1 - dark, 0.1);
  }
}

// A portrait and a landscape photograph print in their proportions: the
// printed dots' box has the photograph's aspect within 2 %.
TEST(PreviewFormats, ThePhotographRecipeKeepsProportions) {
  if (!have_recipe_tools())
    GTEST_SKIP() << "netpbm is not installed (apt-get install netpbm)";
  const struct {
    int width, height;
  } photos[] = {{512, 600}, {800, 450}, {300, 900}};
  for (const auto& photo : photos) {
    SCOPED_TRACE(std::to_string(photo.width) + " x " +
                 std::to_string(photo.height));
    TestMachine m;
    // Dark everywhere, so that ink reaches every edge of the picture.
    RunResult picture =
        shell(m, "pgmramp -diag " + std::to_string(photo.width) + " " +
                     std::to_string(photo.height) +
                     " | pamfunc -multiplier=0.6 | ppmtopcx -8bit > photo.pcx");
    ASSERT_EQ(picture.exit_code, 0) << picture.err;
    Netpbm dots;
    ASSERT_TRUE(print_recipe(m, "COLOR=-1", &dots));
    Ink ink = ink_of(dots);
    ASSERT_GE(ink.right, ink.left);
    double printed =
        double(ink.right - ink.left + 1) / double(ink.bottom - ink.top + 1);
    double asked = double(photo.width) / photo.height;
    EXPECT_NEAR(printed / asked, 1.0, 0.02)
        << ink.right - ink.left + 1 << " x " << ink.bottom - ink.top + 1;
  }
}

}  // namespace
