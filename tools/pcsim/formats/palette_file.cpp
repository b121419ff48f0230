// Reading palettes from PCX, PPM (plain P3 and raw P6) and GIMP palette
// files.

#include "tools/pcsim/formats/palette_file.h"

#include <stdint.h>

#include <charconv>

#include "tools/pcsim/formats/pcx_file.h"

namespace {

// Turns the bytes of a palette file into a list of 8-bit RGB colours. The entry point at the end
// clears the list, picks a parser from the leading bytes and refuses a result without colours. PCX
// goes to the shared PCX reader; PPM samples are gathered as numbers, checked against maxval and
// only then scaled; GIMP palettes are read line by line. Parsers append to the caller's list and
// may fail part way, so its contents count only when the result is true.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// One decimal number of a PPM: white space and '#' comments before it,
// white space (or the end) after it.
bool ppm_number(const std::string& bytes, size_t* at, long* value) {
  // A comment runs up to its newline, which the next pass skips as white space.
  while (*at < bytes.size() && (is_space(bytes[*at]) || bytes[*at] == '#')) {
    if (bytes[*at] == '#')
      while (*at < bytes.size() && bytes[*at] != '\n') ++*at;
    else
      ++*at;
  }
  const char* begin = bytes.data() + *at;
  const char* end = bytes.data() + bytes.size();
  // from_chars skips no white space itself and reports overflow as an error, so an oversized
  // number is refused, not wrapped. On success `at` rests on the byte after the last digit, which
  // raw PPM data relies on.
  auto [stop, code] = std::from_chars(begin, end, *value);
  if (code != std::errc() || stop == begin || *value < 0 ||
      (stop != end && !is_space(*stop)))
    return false;
  *at = size_t(stop - bytes.data());
  return true;
}

// Scales 0..maxval to 0..255, rounding to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. Needs
// maxval of at least 1 and a sample no larger than maxval.
uint8_t to_8bit(long sample, long maxval) {
  return uint8_t((sample * 255 + maxval / 2) / maxval);
}

bool parse_ppm(const std::string& bytes, std::vector<RgbColour>* colours,
               std::string* error) {
  bool raw = bytes[1] == '6';
  size_t at = 2;
  long width = 0, height = 0, maxval = 0;
  if (!ppm_number(bytes, &at, &width) || !ppm_number(bytes, &at, &height) ||
      !ppm_number(bytes, &at, &maxval) || maxval < 1 || maxval > 65535 ||
      at >= bytes.size()) {
    *error = "not a PPM file (its header is damaged)";
    return false;
  }
  // Each side is checked before the product, which could overflow.
  long most = long(kPaletteFileColours);
  // An oversized side yields 257, which the next test refuses without multiplying: 100000 x 100000
  // never becomes a product.
  long count = width <= most && height <= most ? width * height : most + 1;
  if (count < 1 || count > most) {
    *error = "a palette PPM has 1 to 256 pixels; this one has " +
             std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  std::vector<long> samples;
  if (raw) {
    size_t sample_bytes = maxval > 255 ? 2 : 1;
    ++at;  // the one white-space byte before the data
    // The header check left `at` inside the bytes, so after the step it is at most their size and
    // the subtraction can't wrap. Two pixels need 6 bytes at maxval 255, but 12 at maxval 1023.
    if (bytes.size() - at != size_t(count) * 3 * sample_bytes) {
      *error = "PPM data is " + std::to_string(bytes.size() - at) +
               " bytes, not " + std::to_string(count * 3 * long(sample_bytes));
      return false;
    }
    // Two-byte samples have the high byte first: 1, 2 reads as 258. The casts keep bytes above 127
    // from turning negative.
    for (size_t i = at; i < bytes.size(); i += sample_bytes)
      samples.push_back(sample_bytes == 2
                            ? uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1])
                            : uint8_t(bytes[i]));
  } else {
    long sample = 0;
    while (long(samples.size()) < count * 3 && ppm_number(bytes, &at, &sample))
      samples.push_back(sample);
    while (at < bytes.size() && is_space(bytes[at])) ++at;
    // The count catches missing or malformed samples; the position catches anything but white
    // space after the last one, even a comment.
    if (long(samples.size()) != count * 3 || at != bytes.size()) {
      *error = "PPM data is not " + std::to_string(count) + " colours";
      return false;
    }
  }
  // Checked before scaling, since a larger sample would wrap in 8 bits: 200 with maxval 100 would
  // scale to 510 and be stored as 254.
  for (long sample : samples) {
    if (sample > maxval) {
      *error = "PPM sample " + std::to_string(sample) +
               " is above its maxval " + std::to_string(maxval);
      return false;
    }
  }
  for (size_t i = 0; i < samples.size(); i += 3)
    colours->push_back({to_8bit(samples[i], maxval),
                        to_8bit(samples[i + 1], maxval),
                        to_8bit(samples[i + 2], maxval)});
  return true;
}

// A GIMP palette: "GIMP Palette", then "Name:" and "Columns:" lines, '#'
// comments, blank lines and colour lines "R G B [name]", 0 to 255 each.
bool parse_gimp_palette(const std::string& bytes,
                        std::vector<RgbColour>* colours, std::string* error) {
  size_t start = bytes.find('\n');
  for (int line_number = 2; start != std::string::npos && start < bytes.size();
       ++line_number) {
    ++start;
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#' ||
        line.compare(first, 5, "Name:") == 0 ||
        line.compare(first, 8, "Columns:") == 0)
      continue;
    const char* p = line.data() + first;
    const char* stop = line.data() + line.size();
    int channel[3];
    bool ok = true;
    for (int c = 0; c < 3 && ok; ++c) {
      while (p < stop && (*p == ' ' || *p == '\t')) ++p;
      auto [next, code] = std::from_chars(p, stop, channel[c]);
      // The delimiter test refuses "12.5" or "10,20,30". Whatever follows the third number's
      // delimiter is taken as the name and ignored.
      ok = code == std::errc() && next != p && channel[c] >= 0 &&
           channel[c] <= 255 &&
           (next == stop || *next == ' ' || *next == '\t' || *next == '\r');
      p = next;
    }
    if (!ok) {
      *error = "line " + std::to_string(line_number) +
               ": expected a colour \"R G B [name]\", each 0 to 255";
      return false;
    }
    // Tested before adding, so 256 colours pass and the 257th fails.
    if (colours->size() == kPaletteFileColours) {
      *error = "more than 256 colours";
      return false;
    }
    colours->push_back(
        {uint8_t(channel[0]), uint8_t(channel[1]), uint8_t(channel[2])});
  }
  return true;
}

}  // namespace

bool parse_palette_file(const std::string& bytes,
                        std::vector<RgbColour>* colours, std::string* error) {
  colours->clear();
  bool ok = false;
  if (looks_like_pcx(bytes)) {
    PcxHeader header;
    std::string why;
    ok = parse_pcx_header(bytes, &header, error);
    if (ok && !pcx_palette(bytes, header, colours, &why)) {
      *error = "a PCX file without a palette: " + why;
      ok = false;
    }
  } else if (bytes.size() > 2 && bytes[0] == 'P' &&
             (bytes[1] == '3' || bytes[1] == '6') && is_space(bytes[2])) {
    ok = parse_ppm(bytes, colours, error);
  } else if (bytes.compare(0, 12, "GIMP Palette") == 0 &&
             (bytes.size() == 12 || bytes[12] == '\n' || bytes[12] == '\r')) {
    ok = parse_gimp_palette(bytes, colours, error);
  } else {
    *error = "not a palette: a PCX file, a PPM or a GIMP palette is expected";
  }
  // A PPM has at least one pixel by now, but a GIMP palette of only headers and comments parses
  // without error and is caught here.
  if (ok && colours->empty()) {
    *error = "a palette without colours";
    ok = false;
  }
  return ok;
}
