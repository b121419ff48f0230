// pcsim's own readers of what a user hands it, from arbitrary input.
//
// The first byte chooses what the rest is:
//   0  a PGM file for `pcsim draw`, read as a stream;
//   1  a text with C escapes for `pcsim type` and `pcsim lpt-send`;
//   2  a settings file's lines.
//
// Beyond the sanitizers: a refusal always says why; a PGM read is within
// the size limit, holds its values and none above its maxval, and is read
// the same again once written; decoded escapes, shown byte by byte again,
// decode to the same bytes; settings that load come out of a save and a
// load unchanged, and a change written into their text reads back as it.
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/host/storage/settings_file.h"
#include "tools/pcsim/formats/pgm_image.h"
#include "tools/pcsim/formats/text_escapes.h"

namespace {

constexpr int kMaxWidth = 640, kMaxHeight = 480;

// read_pgm_image over bytes in memory (fmemopen takes no empty buffer).
bool read_pgm(std::string bytes, PgmImage* image, std::string* error) {
  bool empty = bytes.empty();
  if (empty) bytes = " ";
  FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!in) abort();
  if (empty) fgetc(in);
  bool read = read_pgm_image(in, kMaxWidth, kMaxHeight, image, error);
  fclose(in);
  return read;
}

void pgm(const std::string& bytes) {
  PgmImage image;
  std::string error;
  if (!read_pgm(bytes, &image, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused PGM says why");
    return;
  }
  FUZZ_CHECK(image.width >= 1 && image.width <= kMaxWidth &&
                 image.height >= 1 && image.height <= kMaxHeight,
             "a PGM read is within the size limit");
  FUZZ_CHECK(image.maxval >= 1 && image.maxval <= 255,
             "a PGM read has an 8-bit maxval");
  FUZZ_CHECK(image.values.size() == size_t(image.width) * size_t(image.height),
             "a PGM read holds its values");
  for (uint8_t v : image.values)
    FUZZ_CHECK(v <= image.maxval, "no value above the maxval");
  PgmImage again;
  FUZZ_CHECK(read_pgm(format_pgm_image(image), &again, &error),
             "a written PGM reads again");
  FUZZ_CHECK(again.width == image.width && again.height == image.height &&
                 again.maxval == image.maxval && again.values == image.values,
             "a PGM survives a write and a read");
}

void escapes(const std::string& text) {
  std::string bytes, error;
  if (!decode_escapes(text, &bytes, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused escape says why");
    return;
  }
  std::string shown;
  for (unsigned char byte : bytes) shown += escape_byte(byte);
  std::string again;
  FUZZ_CHECK(decode_escapes(shown, &again, &error), "shown bytes decode");
  FUZZ_CHECK(again == bytes, "shown bytes decode to themselves");
}

void settings_lines(const std::string& text) {
  Settings settings;
  std::string error;
  if (!parse_settings(text, &settings, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused settings line says why");
    return;
  }
  const std::string saved = format_settings(settings);
  Settings again;
  FUZZ_CHECK(parse_settings(saved, &again, &error),
             "saved settings load again");
  FUZZ_CHECK(format_settings(again) == saved,
             "settings survive a save and a load");
  // A change made to the user's own text reads back as the change.
  Settings changed = settings;
  changed.memory_kb = settings.memory_kb == 640 ? 320 : 640;
  Settings updated;
  FUZZ_CHECK(parse_settings(update_settings(text, changed), &updated, &error),
             "an updated settings text loads");
  FUZZ_CHECK(format_settings(updated) == format_settings(changed),
             "an updated settings text holds the change and nothing else");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  switch (input.byte() % 3) {
    case 0: pgm(input.rest()); break;
    case 1: escapes(input.rest()); break;
    case 2: settings_lines(input.rest()); break;
  }
  return 0;
}
