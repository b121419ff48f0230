// The judgement of a stream's first bytes: the interpreter reads them as it
// would print them, and its count of what lay outside any command decides.
#include "tools/pcl/pcl_language.h"

#include "tools/pcl/pcl_raster.h"

std::string pcl_refusal(const uint8_t* head, size_t size) {
  if (size > kPclJudgedBytes) size = kPclJudgedBytes;
  const PclResult read =
      render_pcl(head, size, [](const PclPage&) { return true; });
  if (!read.other_language.empty()) return "is not a PCL print: " + read.error;
  if (read.garbage_bytes * kPclGarbageShare > read.text_bytes &&
      read.garbage_bytes >= kPclLeastGarbage) {
    size_t percent =
        (read.garbage_bytes * 100 + read.text_bytes / 2) / read.text_bytes;
    return "is not a PCL print: " + std::to_string(percent) + "% of the " +
           std::to_string(read.text_bytes) + " bytes outside any command in " +
           "its first " + std::to_string(size) +
           " are control codes a printer prints as garbage";
  }
  return "";
}
