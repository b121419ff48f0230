// A raster row of no bytes sent where the cursor stands right of the page
// so far: it lengthens the page and draws nothing, and the page handed
// over stays exactly as wide as its dots (such a row once widened its
// line past the page and overran the page's buffer).
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/pcl/pcl_raster.h"

namespace {

TEST(PclEmptyRow, AnEmptyRowRightOfThePageDrawsNothing) {
  const struct {
    const char* what;
    std::string bytes;
    int dots;  // black dots on the page
  } cases[] = {
      {"after a horizontal move", "\x1b&a111H\x1b*bW", 0},
      {"far right, then a form feed", "\x1b*p2000X\x1b*b0W\x0c", 0},
      {"beside a row of one dot",
       std::string("\x1b*r1A\x1b*b1W\x80\x1b*p1200X\x1b*r1A\x1b*b0W\x1b*rB"),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PclPage> pages;
    const PclResult result =
        render_pcl(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                   c.bytes.size(), [&](const PclPage& page) {
                     pages.push_back(page);
                     return true;
                   });
    EXPECT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(pages.size(), 1u);
    const PclPage& page = pages[0];
    EXPECT_EQ(page.rows.size(),
              size_t(page.height) * size_t((page.width + 7) / 8));
    int dots = 0;
    for (uint8_t byte : page.rows)
      for (; byte; byte &= byte - 1) ++dots;
    EXPECT_EQ(dots, c.dots);
  }
}

}  // namespace
