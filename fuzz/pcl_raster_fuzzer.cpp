// The PCL preview's interpreter from arbitrary printer bytes.
//
// Beyond the sanitizers: every page handed over is within the page limit
// and holds exactly its rows of bytes, and the run's result agrees with
// the pages it handed over.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_input.h"
#include "tools/pcsim/pcl_raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pages = 0;
  const PclResult result = render_pcl(data, size, [&](const PclPage& page) {
    ++pages;
    FUZZ_CHECK(page.width >= 1 && page.width <= kPclMaxDots &&
                   page.height >= 1 && page.height <= kPclMaxDots,
               "a page is within the page limit");
    FUZZ_CHECK(page.rows.size() ==
                   size_t(page.height) * size_t((page.width + 7) / 8),
               "a page holds its rows of bytes");
    FUZZ_CHECK(page.resolution > 0, "a page has a resolution");
    return true;
  });
  FUZZ_CHECK(result.pages == pages, "the result counts the pages handed over");
  FUZZ_CHECK(!result.stopped, "a sink that never stops is never stopped");
  return 0;
}
