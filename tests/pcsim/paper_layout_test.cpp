// The page on paper, checked against a foreign reference: a PostScript
// page with a 1-inch square 1 inch from the sheet's left and top edges,
// printed by Ghostscript's LaserJet drivers, comes back from `pcsim
// preview` on a sheet of the paper's size with the square where HP's page
// layout puts what the driver sent (docs/pcl-page.md), in PNG and in PDF.
#include <cctype>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/netpbm_image.h"
#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_run.h"

namespace {

// The square, drawn from the top of whatever page size is in use.
constexpr const char* kSquare =
    "%!PS\n"
    "/top currentpagedevice /PageSize get 1 get def\n"
    "72 top 144 sub 72 72 rectfill\n"
    "showpage\n";

// A picture's size and the box of its black dots.
struct Sheet {
  int width = 0, height = 0;
  int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
  void mark(int x, int y) {
    if (left < 0 || x < left) left = x;
    if (top < 0 || y < top) top = y;
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

bool read_png_sheet(const std::string& path, Sheet* sheet) {
  PngPicture png;
  if (!read_png(path, &png)) return false;
  sheet->width = png.width;
  sheet->height = png.height;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      if (png.at(x, y) < 128) sheet->mark(x, y);
  return true;
}

// A P4 PBM, as pdftoppm -mono writes it.
bool read_pbm_sheet(const std::string& bytes, Sheet* sheet) {
  Netpbm pbm;
  if (!parse_netpbm(bytes, &pbm) || pbm.magic != "P4") return false;
  sheet->width = pbm.width;
  sheet->height = pbm.height;
  size_t stride = (size_t(pbm.width) + 7) / 8;
  for (int y = 0; y < pbm.height; ++y)
    for (int x = 0; x < pbm.width; ++x)
      if (pbm.data[y * stride + x / 8] & (0x80 >> (x % 8))) sheet->mark(x, y);
  return true;
}

// Ghostscript and poppler are part of the set-up (scripts/setup.sh): a
// check against them that cannot run fails.
void need_tools() {
  ASSERT_TRUE(have_tool("gs")) << "needs Ghostscript (scripts/setup.sh)";
  ASSERT_TRUE(have_tool("pdftoppm"))
      << "needs poppler-utils (scripts/setup.sh)";
}

// Prints the square with Ghostscript's `device` at `dpi` dots per inch
// (`paper`: its options for the page size), then previews what it sent as
// a PNG of the sheet and as a PDF that poppler turns back into dots.
void print_and_preview(const TestMachine& m, const std::string& device, int dpi,
                       const std::string& paper, Sheet* from_png,
                       Sheet* from_pdf) {
  write_file(m.work_dir.path + "/square.ps", kSquare);
  RunResult gs =
      run_shell(m, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device +
                       " -r" + std::to_string(dpi) + " " + paper +
                       " -sOutputFile=square.prn square.ps");
  ASSERT_EQ(gs.exit_code, 0) << gs.err;
  RunResult png = run_shell(m, "pcsim preview square.prn square.png");
  ASSERT_EQ(png.exit_code, 0) << png.err;
  RunResult pdf = run_shell(m,
                            "pcsim preview square.prn square.pdf >/dev/null "
                            "&& pdftoppm -mono -r " +
                                std::to_string(dpi) + " square.pdf");
  ASSERT_EQ(pdf.exit_code, 0) << pdf.err;
  ASSERT_TRUE(read_png_sheet(m.work_dir.path + "/square.png", from_png));
  ASSERT_TRUE(read_pbm_sheet(pdf.out, from_pdf));
}

TEST(PaperLayout, GhostscriptsLaserJetPagesComeBackWhereThePrinterPutsThem) {
  ASSERT_NO_FATAL_FAILURE(need_tools());
  struct Device {
    const char* name;
    // What the driver's output does to the square, in 300-dpi dots: the
    // offset registration it sends, and the fixed shift of its dots.
    int registration_x, registration_y;
    int shift_x, shift_y;  // in the output's own dots
  };
  const Device devices[] = {
      {"ljet4", -75, 15, 0, 0},  // ESC&l-180u36Z
      {"ljet2p", 0, 0, -75, 0},
      {"laserjet", 0, 0, -16, -75},
  };
  struct Paper {
    const char* name;
    double width_in, height_in;
    int offset;  // the logical page's left edge, 300-dpi dots
  };
  const Paper papers[] = {{"letter", 8.5, 11, 75},
                          {"a4", 210 / 25.4, 297 / 25.4, 71}};
  for (const Device& device : devices) {
    for (int dpi : {150, 300}) {
      for (const Paper& paper : papers) {
        SCOPED_TRACE(std::string(device.name) + " " + std::to_string(dpi) +
                     " dpi " + paper.name);
        TestMachine m;
        // The oldest driver sends no paper size: the machine's setting gives
        // it.
        m.pcsim({"set", "paper", paper.name});
        Sheet from_png, from_pdf;
        ASSERT_NO_FATAL_FAILURE(print_and_preview(
            m, device.name, dpi, std::string("-sPAPERSIZE=") + paper.name,
            &from_png, &from_pdf));

        const double scale = dpi / 300.0;
        const int x =
            int(std::lround((paper.offset + device.registration_x) * scale)) +
            dpi + device.shift_x;
        const int y = int(std::lround(device.registration_y * scale)) + dpi +
                      device.shift_y;
        const int width = int(std::ceil(paper.width_in * dpi - 0.01));
        const int height = int(std::ceil(paper.height_in * dpi - 0.01));
        for (const Sheet* sheet : {&from_png, &from_pdf}) {
          SCOPED_TRACE(sheet == &from_png ? "PNG" : "PDF");
          EXPECT_NEAR(sheet->width, width, 1);
          EXPECT_NEAR(sheet->height, height, 1);
          EXPECT_NEAR(sheet->left, x, 2);
          EXPECT_NEAR(sheet->top, y, 2);
          EXPECT_NEAR(sheet->right - sheet->left + 1, dpi, 2);
          EXPECT_NEAR(sheet->bottom - sheet->top + 1, dpi, 2);
        }
      }
    }
  }
}

// The same square on a landscape page (-dFIXEDMEDIA keeps the page as
// given, so the drivers send ESC&l1O). ljet4 and ljet2p also send ESC*r0F,
// rows along the logical page; laserjet and deskjet leave the presentation
// mode at 3, which turns their rows along the physical page's width: from
// the cursor at the logical page's left edge they run off its edge, and the
// manual leaves nothing of them on the sheet. --crop shows they were read.
TEST(PaperLayout, LandscapePagesLandWhereTheManualPutsThem) {
  ASSERT_NO_FATAL_FAILURE(need_tools());
  struct Device {
    const char* name;
    bool printed;  // whether anything of the square is left on the sheet
    // What the driver's output does to the square across the sheet as
    // shown: its top registration, 1/720 inch (on a landscape sheet, a move
    // to the left), and the fixed shift of its dots, in its own dots.
    int registration_z;
    int shift_x;
  };
  const Device devices[] = {
      {"ljet4", true, 140, 0},  // ESC&l0u140Z
      {"ljet2p", true, 0, -76},
      {"laserjet", false, 0, 0},
      {"deskjet", false, 0, 0},
  };
  struct Paper {
    const char* name;
    const char* points;  // the landscape page, width then height
    double width_in, height_in;
    int offset;  // the landscape logical page's left edge, 300-dpi dots
  } const papers[] = {
      {"letter", "-dDEVICEWIDTHPOINTS=792 -dDEVICEHEIGHTPOINTS=612", 11, 8.5,
       60},
      {"a4", "-dDEVICEWIDTHPOINTS=841.89 -dDEVICEHEIGHTPOINTS=595.28",
       297 / 25.4, 210 / 25.4, 59},
  };
  for (const Device& device : devices) {
    for (int dpi : {150, 300}) {
      for (const Paper& paper : papers) {
        SCOPED_TRACE(std::string(device.name) + " " + std::to_string(dpi) +
                     " dpi " + paper.name + " landscape");
        TestMachine m;
        m.pcsim({"set", "paper", paper.name});
        Sheet from_png, from_pdf, crop;
        ASSERT_NO_FATAL_FAILURE(print_and_preview(
            m, device.name, dpi, std::string(paper.points) + " -dFIXEDMEDIA",
            &from_png, &from_pdf));
        RunResult cropped =
            run_shell(m, "pcsim preview --crop square.prn crop.png");
        ASSERT_EQ(cropped.exit_code, 0) << cropped.err;
        ASSERT_TRUE(read_png_sheet(m.work_dir.path + "/crop.png", &crop));

        const double scale = dpi / 300.0;
        const int x =
            int(std::lround(
                (paper.offset - device.registration_z * 300.0 / 720) * scale)) +
            dpi + device.shift_x;
        const int width = int(std::ceil(paper.width_in * dpi - 0.01));
        const int height = int(std::ceil(paper.height_in * dpi - 0.01));
        for (const Sheet* sheet : {&from_png, &from_pdf}) {
          SCOPED_TRACE(sheet == &from_png ? "PNG" : "PDF");
          EXPECT_NEAR(sheet->width, width, 1);
          EXPECT_NEAR(sheet->height, height, 1);
          if (!device.printed) {
            EXPECT_EQ(sheet->left, -1)
                << "a mark at " << sheet->left << ", " << sheet->top;
            continue;
          }
          EXPECT_NEAR(sheet->left, x, 2);
          EXPECT_NEAR(sheet->top, dpi, 2);
          EXPECT_NEAR(sheet->right - sheet->left + 1, dpi, 2);
          EXPECT_NEAR(sheet->bottom - sheet->top + 1, dpi, 2);
        }
        EXPECT_NEAR(crop.right - crop.left + 1, dpi, 2);
        EXPECT_NEAR(crop.bottom - crop.top + 1, dpi, 2);
      }
    }
  }
}

}  // namespace
