// The PCL preview's interpreter from arbitrary printer bytes.
//
// Beyond the sanitizers: every page handed over is within the page limit
// and holds exactly its rows of bytes, the run's result agrees with the
// pages it handed over, and the input read as a stream in small pieces of
// every size gives the same pages and result as read whole. The judgement
// of whether the bytes are a print at all says so in its one form.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/pcl/pcl_language.h"
#include "tools/pcl/pcl_raster.h"

namespace {

// A page as a short fingerprint, to compare two runs without holding all
// of their pages.
size_t fingerprint(const PclPage& page) {
  std::string_view rows(reinterpret_cast<const char*>(page.rows.data()),
                        page.rows.size());
  return std::hash<std::string_view>()(rows) ^ size_t(page.width) << 1 ^
         size_t(page.height) << 17 ^ size_t(page.resolution) << 33;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pages = 0;
  std::vector<size_t> whole;
  const PclResult result = render_pcl(data, size, [&](const PclPage& page) {
    ++pages;
    whole.push_back(fingerprint(page));
    FUZZ_CHECK(page.width >= 1 && page.width <= kPclMaxDots &&
                   page.height >= 1 && page.height <= kPclMaxDots,
               "a page is within the page limit");
    FUZZ_CHECK(
        page.rows.size() == size_t(page.height) * size_t((page.width + 7) / 8),
        "a page holds its rows of bytes");
    FUZZ_CHECK(page.resolution > 0, "a page has a resolution");
    return true;
  });
  FUZZ_CHECK(result.pages == pages, "the result counts the pages handed over");
  FUZZ_CHECK(!result.stopped, "a sink that never stops is never stopped");

  // Pieces of 1 to 7 bytes in turn, so that every boundary falls inside
  // some sequence, value and data field.
  size_t at = 0, piece = 0;
  PclSource pieces = [&](uint8_t* buffer, size_t room) {
    size_t n = std::min({room, size - at, piece++ % 7 + 1});
    std::copy(data + at, data + at + n, buffer);
    at += n;
    return n;
  };
  std::vector<size_t> streamed;
  const PclResult again = render_pcl(pieces, [&](const PclPage& page) {
    streamed.push_back(fingerprint(page));
    return true;
  });
  FUZZ_CHECK(again.error == result.error && again.pages == result.pages &&
                 streamed == whole,
             "read in pieces, the input gives the same pages and result");
  const std::string refusal = pcl_refusal(data, size);
  FUZZ_CHECK(refusal.empty() || refusal.rfind("is not a PCL print: ", 0) == 0,
             "a refusal says the bytes are no PCL print");
  return 0;
}
