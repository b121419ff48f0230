// pcsim's argument forms in process: the escapes of typed and printed text
// and the PGM files of draw and pixels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/pcsim/pgm_image.h"
#include "tools/pcsim/text_escapes.h"

namespace {

TEST(Escapes, DecodeAsInC) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\\e*r1A", "\x1b*r1A"},
      {"\\r\\n\\t\\\\", "\r\n\t\\"},
      {"\\x41\\x4a\\x7", "AJ\x07"},
      {"\\x1B9", "\x1b" "9"},
      {"\\0\\101\\3770", std::string("\0A\xff" "0", 4)},
      {"\\a\\b\\f\\v\\'\\\"\\?", "\a\b\f\v'\"?"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    ASSERT_TRUE(decode_escapes(c.text, &bytes, &error)) << c.text << ": " << error;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

TEST(Escapes, RefuseWhatNamesNoByte) {
  for (const char* text : {"\\", "ab\\", "\\q", "\\xg", "\\x", "\\400", "\\E"}) {
    std::string bytes, error;
    EXPECT_FALSE(decode_escapes(text, &bytes, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(Escapes, EveryByteShownDecodesBackToItself) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string shown = escape_byte(uint8_t(byte)), bytes, error;
    ASSERT_TRUE(decode_escapes(shown, &bytes, &error)) << shown;
    EXPECT_EQ(bytes, std::string(1, char(byte))) << shown;
  }
}

TEST(Pgm, ReadsWhatItWritesAndHeadersWithComments) {
  PgmImage image;
  image.width = 3;
  image.height = 2;
  image.values = {0, 1, 2, 253, 254, 255};
  struct Case {
    std::string file;
  };
  const Case cases[] = {
      {format_pgm_image(image)},
      {"P5 3 2 255 " + std::string(image.values.begin(), image.values.end())},
      {"P5\n# made by hand\n3 2\n# maxval next\n255\n" +
       std::string(image.values.begin(), image.values.end())},
  };
  for (const Case& c : cases) {
    PgmImage back;
    std::string error;
    ASSERT_TRUE(parse_pgm_image(c.file, &back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.values, image.values);
  }
}

TEST(Pgm, RefusesOtherFiles) {
  const std::string data(6, '\x07');
  const std::vector<std::string> files = {
      "P2\n3 2\n255\n0 1 2 3 4 5\n",
      "P5\n3 2\n15\n" + data,
      "P5\n3 2\n255\n" + data.substr(1),
      "P5\n3 2\n255\n" + data + "x",
      "P5\n3x 2\n255\n" + data,
      "P5\n3 2\n255",
      "P5",
      "",
      "P5\n9999999 2\n255\n" + data,
  };
  for (const std::string& file : files) {
    PgmImage image;
    std::string error;
    EXPECT_FALSE(parse_pgm_image(file, &image, &error)) << file;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
