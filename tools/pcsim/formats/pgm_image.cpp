// Reading and writing binary PGM, as a stream: the header a byte at a
// time, then the values in one read of a size known to be bounded.
#include "tools/pcsim/formats/pgm_image.h"

#include <charconv>
#include <climits>

namespace {

constexpr char kNotPgm[] = "not a binary PGM (P5) file";
// Header numbers longer than this are shown cut short in messages.
constexpr size_t kShownDigits = 24;

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// One header field: white space and comments before it are skipped; the
// field runs to the next white-space byte, which is taken too (after the
// maxval that is the single byte before the values).
struct Field {
  long long value = 0;  // LLONG_MIN or LLONG_MAX when out of range
  std::string text;     // as written, for messages
};

bool header_field(FILE* in, Field* field) {
  int c = getc(in);
  while (is_space(c) || c == '#') {
    if (c == '#')
      while (c != EOF && c != '\n') c = getc(in);
    c = getc(in);
  }
  std::string text;
  bool long_text = false;
  for (; c != EOF && !is_space(c); c = getc(in)) {
    if (text.size() < kShownDigits)
      text += static_cast<char>(c);
    else
      long_text = true;
  }
  if (c == EOF || text.empty()) return false;
  // Digits only, with a sign allowed so that a negative size is named.
  size_t digits = text[0] == '-' ? 1 : 0;
  if (digits == text.size()) return false;
  for (size_t i = digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  auto [end, status] =
      std::from_chars(text.data(), text.data() + text.size(), field->value);
  if (status == std::errc::result_out_of_range || long_text)
    field->value = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
  field->text = long_text ? text + "..." : text;
  return true;
}

}  // namespace

bool read_pgm_image(FILE* in, int max_width, int max_height, PgmImage* image,
                    std::string* error) {
  Field width, height, maxval;
  if (getc(in) != 'P' || getc(in) != '5' || !header_field(in, &width) ||
      !header_field(in, &height) || !header_field(in, &maxval)) {
    *error = kNotPgm;
    return false;
  }
  std::string size = width.text + " x " + height.text;
  if (width.value < 1 || height.value < 1) {
    *error = "PGM size " + size + " is not a picture's size";
    return false;
  }
  if (width.value > max_width || height.value > max_height) {
    *error = "PGM size " + size + " is larger than any screen (" +
             std::to_string(max_width) + " x " + std::to_string(max_height) +
             " at most)";
    return false;
  }
  if (maxval.value < 1 || maxval.value > 255) {
    *error = "PGM maxval " + maxval.text +
             " is not 1 to 255 (pcsim reads 8-bit PGM only)";
    return false;
  }
  image->width = static_cast<int>(width.value);
  image->height = static_cast<int>(height.value);
  image->maxval = static_cast<int>(maxval.value);
  image->values.resize(static_cast<size_t>(image->width) * image->height);
  size_t got = fread(image->values.data(), 1, image->values.size(), in);
  if (got < image->values.size()) {
    *error = "PGM data ends after " + std::to_string(got) + " of its " +
             std::to_string(image->values.size()) + " bytes";
    return false;
  }
  if (getc(in) != EOF) {
    *error = "PGM data goes on past its " + size + " values";
    return false;
  }
  for (size_t i = 0; i < image->values.size(); ++i)
    if (image->values[i] > image->maxval) {
      *error = "value " + std::to_string(image->values[i]) + " at x " +
               std::to_string(i % image->width) + ", y " +
               std::to_string(i / image->width) +
               " is above the PGM's maxval " + maxval.text;
      return false;
    }
  return true;
}

std::string format_pgm_image(const PgmImage& image) {
  std::string out = "P5\n" + std::to_string(image.width) + " " +
                    std::to_string(image.height) + "\n" +
                    std::to_string(image.maxval) + "\n";
  out.append(image.values.begin(), image.values.end());
  return out;
}
