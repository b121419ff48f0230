// pcsim's argument forms in process: the escapes of typed and printed text
// and the PGM files of draw and pixels.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/pcsim/formats/pgm_image.h"
#include "tools/pcsim/formats/text_escapes.h"

namespace {

TEST(Escapes, DecodeAsInC) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // A hex escape takes one or two digits, so \x1B9 is ESC and then a plain 9, and an octal one
  // takes up to three, so \3770 is 0xFF and then a 0. The expected strings are split in the source
  // because C++ itself would read on into the next digit. The row with a zero byte gives its
  // length, 4, or the string would end at once.
  const Case cases[] = {
      {"plain", "plain"},
      {"\\e*r1A", "\x1b*r1A"},
      {"\\r\\n\\t\\\\", "\r\n\t\\"},
      {"\\x41\\x4a\\x7", "AJ\x07"},
      {"\\x1B9",
       "\x1b"
       "9"},
      {"\\0\\101\\3770", std::string("\0A\xff"
                                     "0",
                                     4)},
      {"\\a\\b\\f\\v\\'\\\"\\?", "\a\b\f\v'\"?"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    ASSERT_TRUE(decode_escapes(c.text, &bytes, &error))
        << c.text << ": " << error;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

TEST(Escapes, RefuseWhatNamesNoByte) {
  // The refused forms are a lone backslash at the end, unknown letters, \x without a hex digit,
  // and \400, which is 256 and so one more than a byte holds. \E is refused although \e is ESC.
  for (const char* text :
       {"\\", "ab\\", "\\q", "\\xg", "\\x", "\\400", "\\E"}) {
    std::string bytes, error;
    EXPECT_FALSE(decode_escapes(text, &bytes, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// This ties escape_byte to decode_escapes over all 256 values, so whatever form a byte is shown in
// can be typed back.
TEST(Escapes, EveryByteShownDecodesBackToItself) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string shown = escape_byte(uint8_t(byte)), bytes, error;
    ASSERT_TRUE(decode_escapes(shown, &bytes, &error)) << shown;
    EXPECT_EQ(bytes, std::string(1, char(byte))) << shown;
  }
}

// read_pgm_image over bytes in memory, with the screens' largest size.
bool read_pgm(const std::string& file, PgmImage* image, std::string* error) {
  std::string bytes = file.empty() ? std::string(1, '\0') : file;
  // The stream reads straight from `bytes`, which must therefore outlive it. The length is passed
  // explicitly, so zero bytes in the picture data do not end the file.
  FILE* in = fmemopen(bytes.data(), file.size() ? file.size() : 1, "rb");
  if (file.empty()) fgetc(in);  // fmemopen takes no empty buffer
  bool read = read_pgm_image(in, 640, 480, image, error);
  fclose(in);
  return read;
}

TEST(Pgm, ReadsWhatItWritesAndHeadersAsNetpbmWritesThem) {
  PgmImage image;
  image.width = 3;
  image.height = 2;
  image.maxval = 3;
  image.values = {0, 1, 2, 3, 3, 0};
  const std::string data(image.values.begin(), image.values.end());
  struct Case {
    std::string file;
    int maxval;
  };
  // The rows cover spaces, tabs, CR LF, comments and leading zeros (007 is 7) in the header. The
  // row with maxval 1 brings its own data, because the 2s and 3s in `data` would be above that
  // maxval.
  const Case cases[] = {
      {format_pgm_image(image), 3},
      {"P5 3 2 255 " + data, 255},
      {"P5\n# made by hand\n3 2\n# maxval next\n1\n" + std::string(6, '\1'), 1},
      {"P5\n3\t2\r\n007\n" + data, 7},
  };
  for (const Case& c : cases) {
    PgmImage back;
    std::string error;
    ASSERT_TRUE(read_pgm(c.file, &back, &error)) << c.file << ": " << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.maxval, c.maxval);
    EXPECT_EQ(back.values.size(), 6u);
  }
  EXPECT_EQ(format_pgm_image(image), "P5\n3 2\n3\n" + data);
}

TEST(Pgm, RefusesOtherFilesSayingWhy) {
  const std::string data(6, '\x07');
  struct Case {
    std::string file;
    const char* message;
  };
  // A 3 x 2 picture needs exactly six bytes, so five and seven are both refused, and a 7 is
  // refused under maxval 6. A header that stops right after maxval, without the whitespace that
  // must follow it, is no PGM. 481 is one row past the limit that read_pgm passes, and a width too
  // long for a 64-bit integer must still be quoted as it was written.
  const Case cases[] = {
      {"P2\n3 2\n255\n0 1 2 3 4 5\n", "not a binary PGM"},
      {"P5\n3x 2\n255\n" + data, "not a binary PGM"},
      {"P5\n3 2\n255", "not a binary PGM"},
      {"P5", "not a binary PGM"},
      {"", "not a binary PGM"},
      {"P5\n3 2\n255\n" + data.substr(1), "ends after 5 of its 6 bytes"},
      {"P5\n3 2\n255\n" + data + "x", "goes on past its 3 x 2 values"},
      {"P5\n3 2\n6\n" + data,
       "value 7 at x 0, y 0 is above the PGM's maxval 6"},
      {"P5\n3 2\n0\n" + data, "maxval 0 is not 1 to 255"},
      {"P5\n3 2\n65535\n" + data + data,
       "maxval 65535 is not 1 to 255 (pcsim reads 8-bit PGM only)"},
      {"P5\n9999999 2\n255\n" + data,
       "size 9999999 x 2 is larger than any screen (640 x 480 at most)"},
      {"P5\n3 481\n255\n" + data, "size 3 x 481 is larger"},
      {"P5\n99999999999999999999999 2\n255\n",
       "size 99999999999999999999999 x 2 is larger"},
      {"P5\n-3 2\n255\n" + data, "size -3 x 2 is not a picture's size"},
      {"P5\n3 0\n255\n", "size 3 x 0 is not a picture's size"},
  };
  for (const Case& c : cases) {
    PgmImage image;
    std::string error;
    EXPECT_FALSE(read_pgm(c.file, &image, &error)) << c.file;
    EXPECT_NE(error.find(c.message), std::string::npos)
        << c.file << ": " << error;
  }
}

}  // namespace
