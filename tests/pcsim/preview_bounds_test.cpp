// What `pcsim preview` takes and how much it writes, through the real
// binary: what is no PCL print (pictures, random bytes, PCL XL and
// PostScript jobs) is refused in one line before any page, and the pages
// written stop at the page bound and at the file system's free space, each
// page file whole.
#include <png.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/png_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_run.h"

namespace {

// Kept apart from the text that follows it: a hex escape takes in every hex digit after it, so
// "\x1bE" in one literal would be read as a single, too large character.
const std::string kEsc = "\x1b";

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Counts newlines, so a last line without one is not counted; a result of 1 for an error text also
// means that the message ends its line.
int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// One raster row: the byte count stands before the data, so the data may hold any byte, escapes
// and zeros included. row("\xff") is ESC *b1W and one byte, eight black dots.
std::string row(const std::string& data) {
  return kEsc + "*b" + std::to_string(data.size()) + "W" + data;
}

TEST(PreviewBounds, RefusesWhatIsNoPclPrintBeforeAnyPage) {
  ASSERT_TRUE(have_tool("gs")) << "needs Ghostscript (scripts/setup.sh)";
  ASSERT_TRUE(have_tool("convert")) << "needs ImageMagick (scripts/setup.sh)";
  const char* kPage = "%!PS\n72 72 moveto 300 500 lineto stroke showpage\n";
  // The order matters: screen.png is made from sunset.pcx, and photo.jpg from screen.png.
  struct Case {
    const char* file;
    const char* make;  // the shell's commands that make it
    const char* message;
  } cases[] = {
      {"sunset.pcx", "cp " SOURCE_DIR "/samples/SUNSET.PCX sunset.pcx",
       "garbage"},
      {"screen.png", "pcsim mode 19 && pcsim view sunset.pcx screen.png",
       "garbage"},
      {"photo.jpg", "convert screen.png photo.jpg", "garbage"},
      {"random.bin", "head -c 100000000 /dev/urandom >random.bin", "garbage"},
      {"lj5mono.prn",
       "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=lj5mono "
       "-sOutputFile=lj5mono.prn page.ps",
       "PCL XL (\"@PJL ENTER LANGUAGE = PCLXL\")"},
      {"ps2write.prn",
       "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ps2write "
       "-sOutputFile=ps2write.prn page.ps",
       "PostScript"},
      {"pjl-postscript.prn",
       "printf '\\033%%-12345X@PJL JOB\\r\\n@PJL ENTER LANGUAGE = "
       "POSTSCRIPT\\r\\n%%!PS\\n' >pjl-postscript.prn",
       "PostScript"},
      {"xl.prn", "printf ') HP-PCL XL;2;0\\r\\n' >xl.prn", "PCL XL"},
  };
  // One machine for the whole table, as later cases read files that earlier ones left in its work
  // directory.
  TestMachine m;
  write_file(m.work_dir.path + "/page.ps", kPage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RunResult made = run_shell(m, c.make);
    // Ends the test at once, since later cases may need the file that was not made.
    ASSERT_EQ(made.exit_code, 0) << made.err;
    for (const char* out : {"out.png", "out.pdf"}) {
      RunResult r = m.run({"pcsim", "preview", c.file, out});
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(lines(r.err), 1) << r.err;
      EXPECT_NE(r.err.find(std::string(c.file) + " is not a PCL print"),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_FALSE(exists(m.work_dir.path + "/" + out));
      // Catches leftovers under other names too, such as a numbered page or a hidden temporary
      // file. For this no input's name may contain "out".
      EXPECT_EQ(run_shell(m, "ls -A | grep out").out, "");
    }
  }
  // Text and the LaserJet drivers' pages are prints.
  RunResult text =
      run_shell(m,
                "printf 'Dear reader,\\r\\nna\\xc3\\xafve caf\\xc3\\xa9"
                "\\r\\n\\f' >letter.txt && pcsim preview letter.txt "
                "letter.png");
  EXPECT_EQ(text.exit_code, 0) << text.err;
  // The same page.ps goes through each driver; && lets a failure of gs show in the exit code as
  // well.
  for (const char* device : {"ljet4", "ljet2p", "laserjet", "deskjet"}) {
    RunResult r = run_shell(m, std::string("gs -q -dSAFER -dBATCH -dNOPAUSE "
                                           "-sDEVICE=") +
                                   device + " -sOutputFile=page.prn page.ps " +
                                   "&& pcsim preview page.prn page.png");
    EXPECT_EQ(r.exit_code, 0) << device << ": " << r.err;
  }
}

TEST(PreviewBounds, StopsAtThePageBound) {
  // One row, so that the first page has dots, then 5000 form feeds: far more pages than either
  // bound below.
  const std::string feeds = row("\xff") + std::string(5000, '\x0c');
  struct Case {
    std::vector<std::string> options;
    int pages;
  } cases[] = {{{}, 1000}, {{"--pages", "3"}, 3}};
  for (const Case& c : cases) {
    for (const char* out : {"out.png", "out.pdf"}) {
      SCOPED_TRACE(::testing::PrintToString(c.options) + " " + out);
      // A new machine for each run: out-4.png left by the 1000-page run would fail the 3-page
      // run's check that no fourth page exists.
      TestMachine m;
      write_file(m.work_dir.path + "/feeds.prn", feeds);
      std::vector<std::string> args = {"pcsim", "preview", "--crop"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.insert(args.end(), {"feeds.prn", out});
      RunResult r = m.run(args);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(lines(r.err), 1) << r.err;
      EXPECT_NE(
          r.err.find("stopped after " + std::to_string(c.pages) + " pages"),
          std::string::npos)
          << r.err;
      bool pdf = std::string(out) == "out.pdf";
      // One line is printed for each file written: a PDF holds all its pages in one file, a PNG
      // run has a file per page.
      EXPECT_EQ(lines(r.out), pdf ? 1 : c.pages);
      if (pdf) {
        std::string document = read_file(m.work_dir.path + "/out.pdf");
        EXPECT_NE(document.find("/Count " + std::to_string(c.pages)),
                  std::string::npos);
        // The end marker is written last in a PDF, so the document was finished although the run
        // exits with 1.
        EXPECT_NE(document.rfind("%%EOF"), std::string::npos);
      } else {
        // The first page is plain out.png and page n is out-n.png, so with a bound of 3 the last
        // is out-3.png and out-4.png must be absent.
        std::string last = "/out-" + std::to_string(c.pages) + ".png";
        std::string next = "/out-" + std::to_string(c.pages + 1) + ".png";
        EXPECT_TRUE(exists(m.work_dir.path + last));
        EXPECT_FALSE(exists(m.work_dir.path + next));
      }
    }
  }
  // The bound is a number of pages.
  TestMachine m;
  // The source "a" is not created here, so status 2 with --pages in the message must come from the
  // option itself.
  for (const char* bad : {"0", "x", "-1", "10000000"}) {
    RunResult r = m.run({"pcsim", "preview", "--pages", bad, "a", "b.png"});
    EXPECT_EQ(r.exit_code, 2) << bad;
    EXPECT_NE(r.err.find("--pages"), std::string::npos) << r.err;
  }
}

// Pages of noise at 300 dpi, which no compression makes small: each of
// them some 1 MB as PNG.
std::string noisy_pages(int pages) {
  std::string stream = kEsc + "E" + kEsc + "*t300R";
  // A fixed seed gives the same noise in each run; the unsigned arithmetic below wraps at 32 bits
  // by definition.
  uint32_t random = 7;
  for (int page = 0; page < pages; ++page) {
    stream += kEsc + "*r1A";
    // 3000 rows of 300 bytes are 900,000 bytes of noise a page, 2400 by 3000 dots.
    for (int y = 0; y < 3000; ++y) {
      std::string data(300, '\0');
      for (char& byte : data) {
        random = random * 1103515245 + 12345;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short periods
        // and would compress.
        byte = static_cast<char>(random >> 16);
      }
      stream += row(data);
    }
    stream += kEsc + "*rB\x0c";
  }
  return stream;
}

TEST(PreviewBounds, StopsAtTheFreeSpaceWithEveryPageWhole) {
  // A small file system of the test's own, in a mount namespace.
  TestMachine m;
  if (run_shell(m, "unshare -m true").exit_code != 0)
    GTEST_SKIP() << "no mount namespace for a small file system";
  // Two pages fit and a third does not: 2600k is 2,662,400 bytes, while three pages of noise alone
  // are 2,700,000.
  write_file(m.work_dir.path + "/noise.prn", noisy_pages(4));
  const std::string old = "an earlier third page";
  // The mount is seen only inside the namespace and goes with it, so the same shell copies the
  // files out for the checks below. The echo puts preview's exit status into the output, as the
  // shell's own status is that of the copy loop.
  RunResult r = run_shell(
      m,
      "mkdir small && unshare -m sh -c 'mount -t tmpfs -o size=2600k tmpfs "
      "small && printf \"" +
          old +
          "\" >small/out-3.png && pcsim preview noise.prn small/out.png; "
          "echo \"exit $?\"; cd small && ls -A && for f in *; do cat $f "
          ">../copy-$f; done'");
  ASSERT_NE(r.out.find("exit 1\n"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("small/out-3.png needs"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("free; the 2 pages before it are written"),
            std::string::npos)
      << r.err;
  // Two whole pages, the old third one as it was, nothing half-written.
  EXPECT_EQ(r.out,
            "small/out.png\nsmall/out-2.png\nexit 1\n"
            "out-2.png\nout-3.png\nout.png\n");
  EXPECT_EQ(read_file(m.work_dir.path + "/copy-out-3.png"), old);
  for (const char* page : {"/copy-out.png", "/copy-out-2.png"}) {
    PngPicture png;
    ASSERT_TRUE(read_png(m.work_dir.path + page, &png)) << page;
    // The whole letter sheet at 300 dpi, 8.5 by 11 inches, as --crop is not given; the noise
    // covers only part of it.
    EXPECT_EQ(png.width, 2550);
    EXPECT_EQ(png.height, 3300);
  }
}

}  // namespace
