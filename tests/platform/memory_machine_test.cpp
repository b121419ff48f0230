// The in-memory machine's program run: back from dos_terminate with the
// code, and the run's output complete.
#include <gtest/gtest.h>

#include "platform/bios_video.h"
#include "platform/dos_console.h"
#include "platform/dos_process.h"
#include "platform/printers.h"
#include "platform/video_adapter.h"
#include "tests/support/memory_machine.h"

namespace {

void program_that_terminates() {
  dos_display_string("done$");
  bios_print_character(1, 'p');
  // The exit code is the byte at offset 0x80 of the program prefix, the length of the command
  // tail, so run() hands back something the program read itself.
  dos_terminate(dos_program_prefix()[0x80]);
}

void program_that_returns() { dos_display_string("x$"); }

TEST(MemoryMachine, RunsAProgramUntilItTerminates) {
  MemoryMachine pc;
  pc.set_command_tail(" ABC");
  EXPECT_EQ(pc.run(program_that_terminates), 4) << "the tail's length";
  EXPECT_EQ(pc.console_text, "done\n");
  EXPECT_EQ(pc.printer_bytes[1], "p");
  EXPECT_EQ(pc.printer_error, "");
  // The text follows its length byte, and the closing carriage return is not counted: length 4,
  // five bytes compared.
  EXPECT_EQ(std::string(
                reinterpret_cast<const char*>(dos_program_prefix()) + 0x81, 5),
            " ABC\r");
  // A program that returns without dos_terminate has no exit code, and run() gives -1.
  EXPECT_EQ(pc.run(program_that_returns), -1);
  // The cursor stayed behind "done": the row text keeps its columns.
  EXPECT_EQ(pc.console_text, "done\n    x\n");
}

TEST(MemoryMachine, AttachesAndDetaches) {
  Machine* before = machine;
  {
    MemoryMachine outer;
    EXPECT_EQ(machine, &outer.state());
    bios_set_video_mode(18);
    // A marked byte in video memory shows whether the inner machine sees or disturbs the outer
    // one's.
    video_write(0xA000, 0x1234, 0x5A);
    {
      MemoryMachine inner;
      EXPECT_EQ(machine, &inner.state());
      EXPECT_EQ(inner.state().video.mode, 3) << "switched on afresh";
      EXPECT_EQ(video_read(0xA000, 0x1234), 0x00);
      // Leaves a mode other than 18 behind, so that a missing restore would show below.
      bios_set_video_mode(4);
    }
    EXPECT_EQ(machine, &outer.state());
    EXPECT_EQ(outer.state().video.mode, 18) << "the video hardware is back";
    EXPECT_EQ(video_read(0xA000, 0x1234), 0x5A);
  }
  EXPECT_EQ(machine, before);
}

}  // namespace
