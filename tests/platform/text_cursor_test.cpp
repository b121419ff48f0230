// The text cursor's place, rows and colour: the default shapes at the foot
// of the cell in the colour and monochrome modes, the shape's lines in the
// units of the mode's cell, the active page's cursor, and the shapes and
// places that show none.
#include <gtest/gtest.h>

#include "platform/host/machine/machine.h"
#include "platform/host/video/text_cursor.h"
#include "platform/host/video/video_layout.h"

namespace {

struct Case {
  const char* name;
  uint8_t mode;
  uint16_t shape;
  uint16_t position;  // row high, column low
  bool shown;
  int y, height;  // when shown
};

TEST(TextCursor, SitsInTheCellItsShapeNames) {
  const Case cases[] = {
      {"colour default", 3, 0x0607, 0x050A, true, 5 * 16 + 12, 4},
      {"monochrome default", 7, 0x0B0C, 0x050A, true, 5 * 16 + 13, 2},
      {"whole cell", 3, 0x0007, 0x050A, true, 5 * 16, 16},
      {"end past the cell", 1, 0x0409, 0x0000, true, 8, 8},
      {"one line", 3, 0x0303, 0x1827, true, 24 * 16 + 6, 2},
      {"off bit", 3, 0x2607, 0x050A, false, 0, 0},
      {"start below end", 3, 0x0705, 0x050A, false, 0, 0},
      {"lines below the cell", 3, 0x090C, 0x050A, false, 0, 0},
      {"row off the screen", 3, 0x0607, 0x1900, false, 0, 0},
      {"column off the screen", 1, 0x0607, 0x0028, false, 0, 0},
      {"graphics mode", 19, 0x0607, 0x0000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.video.mode = c.mode;
    m.palette = default_palette(c.mode);
    m.video.cursor_shape = c.shape;
    m.video.cursor_position[0] = c.position;
    TextCursor cursor;
    ASSERT_EQ(text_cursor(m, &cursor), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(cursor.x, (c.position & 0xFF) * 8);
    EXPECT_EQ(cursor.y, c.y);
    EXPECT_EQ(cursor.width, 8);
    EXPECT_EQ(cursor.height, c.height);
  }
}

TEST(TextCursor, IsTheActivePagesInItsCellsForegroundColour) {
  Machine m;  // mode 3
  m.video.active_page = 1;
  m.video.cursor_position[0] = 0x0000;
  m.video.cursor_position[1] = 0x0203;
  const VideoLayout& layout = *video_layout(3);
  const int attribute = (2 * 80 + 3) * 2 + 1;
  layout_text_page(m, layout, 0)[attribute] = 0x4E;  // yellow on red
  layout_text_page(m, layout, 1)[attribute] = 0x1B;  // light cyan on blue
  TextCursor cursor;
  ASSERT_TRUE(text_cursor(m, &cursor));
  EXPECT_EQ(cursor.x, 24);
  EXPECT_EQ(cursor.y, 2 * 16 + 12);
  EXPECT_EQ(cursor.colour.r, 0x55);
  EXPECT_EQ(cursor.colour.g, 0xFF);
  EXPECT_EQ(cursor.colour.b, 0xFF);

  m.video.mode = 7;
  m.palette = default_palette(7);
  m.video.active_page = 0;
  m.video.cursor_position[0] = 0x0000;
  layout_text_page(m, *video_layout(7), 0)[1] = 0x0F;  // bright
  ASSERT_TRUE(text_cursor(m, &cursor));
  EXPECT_EQ(cursor.colour.r, 0xFF);
  EXPECT_EQ(cursor.colour.g, 0xFF);
  EXPECT_EQ(cursor.colour.b, 0xFF);
}

}  // namespace
