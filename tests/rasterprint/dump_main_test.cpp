// grafdump's entry run several times in one process on an in-memory
// machine: every run starts from the program's load values, whatever the
// run before it set.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bios_video.h"
#include "platform/host/video/screen_image.h"
#include "programs/rasterprint/start_up.h"
#include "tests/support/memory_machine.h"

namespace {

TEST(DumpMain, EachRunStartsFromTheLoadValues) {
  MemoryMachine pc;
  bios_set_video_mode(4);
  std::vector<uint8_t> pixels(320 * 200);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 / 5 % 4);
  ASSERT_TRUE(write_screen_pixels(pc.state(), pixels, 320, 200));

  const char* const probe = " WINDOW=8,0,99,99 COLOR=2 ASPECT=1,2,1,3";
  pc.set_command_tail(probe);
  EXPECT_EQ(pc.run(grafdump::dump_main), 0);
  const std::string first_print = pc.printer_bytes[0];
  ASSERT_FALSE(first_print.empty());

  // Runs that change every setting, fail, or close the value gate.
  const char* const others[] = {
      " ASPECT=2,3,-5,-7 COLOR=2 WINDOW=3,4,50,60 PORT=2",
      " WINDOW=123456",
      " COLOR=1 ?",
      " ?",
      "",
  };
  for (const char* tail : others) {
    pc.set_command_tail(tail);
    pc.run(grafdump::dump_main);
  }
  // The help page and the error numbers were written over the picture.
  ASSERT_TRUE(write_screen_pixels(pc.state(), pixels, 320, 200));
  pc.printer_bytes[0].clear();
  pc.set_command_tail(probe);
  EXPECT_EQ(pc.run(grafdump::dump_main), 0);
  EXPECT_TRUE(pc.printer_bytes[0] == first_print);
}

}  // namespace
