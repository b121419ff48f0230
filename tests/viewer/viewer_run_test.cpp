// Whole viewer runs on an in-memory machine, where the program's own
// variables can be looked at afterwards: the path built from each kind of
// image name, the drive records, the command tail cut to its buffer, and
// decoding in a mode without a table row.
#include <stdint.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/display_data.h"
#include "platform/bios_video.h"
#include "platform/host/machine/machine.h"
#include "programs/viewer/image_file.h"
#include "programs/viewer/start_up.h"
#include "programs/viewer/viewer_data.h"
#include "tests/support/memory_machine.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/run_program.h"

namespace {

// Indexes from 0, as used for mounts, current directories and the viewer's drive records. The
// viewer's own drive_number and highest_drive count from 1, so index 10 appears there as 11.
constexpr int kDriveA = 0, kDriveC = 2, kDriveD = 3;

// C: with \WORK, \PICS and \PICS\SUB, started in \WORK; D: with \PICS;
// A: empty. So the drives A: to E: count, and E: cannot be selected.
struct Drives {
  // Members are built in the order they are declared, so c_drive must stand before `pc`, which
  // takes its path.
  TempDir c_drive, d_drive, a_drive;
  MemoryMachine pc{c_drive.path};
  Drives() {
    for (const char* d : {"/WORK", "/PICS/SUB"})
      std::filesystem::create_directories(c_drive.path + d);
    std::filesystem::create_directories(d_drive.path + "/PICS");
    Machine& m = pc.state();
    m.settings.mount[kDriveC] = c_drive.path;
    m.settings.mount[kDriveD] = d_drive.path;
    m.settings.mount[kDriveA] = a_drive.path;
    // Current directories are kept without a leading separator; an empty string is the root.
    m.dos.current_directory[kDriveC] = "WORK";
    bios_set_video_mode(4);
  }
  // Runs the viewer once and returns its exit code. The tail includes the blank that DOS leaves
  // before the first argument, and keys are queued beforehand so that a wait for a key finds one.
  // A second call goes on with the same machine.
  int run(const std::string& tail) {
    pc.set_command_tail(tail);
    pc.feed_keys("kkk");
    return pc.run(viewpict::viewer_main);
  }
};

// None of the named pictures exists, so a run whose path is complete ends with error 11. The path
// can then be read from the viewer's state, with the name padded to eight characters by blanks.
TEST(ViewerRunTest, ImagePathOfEachKindOfName) {
  const struct {
    const char* tail;
    const char* path;
    // 11 means that the file was not found, 500 that the drive could not be selected, and 3609
    // that the change of directory was refused.
    uint16_t error;
  } cases[] = {
      {" HORSE", "C:/WORK/HORSE   .PCX", 11},
      {" HORSE.BMP", "C:/WORK/HORSE   .PCX", 11},
      {" VERYLONGNAME.PCX", "C:/WORK/VERYLONG.PCX", 11},
      {" H*", "C:/WORK/H???????.PCX", 11},
      {" AB*CD", "C:/WORK/AB??????.PCX", 11},
      {" MY PIC", "C:/WORK/MY PIC  .PCX", 11},
      {" AB,CD", "C:/WORK/AB      .PCX", 11},
      {" AB;CD", "C:/WORK/AB      .PCX", 11},
      {" \tHORSE", "C:/WORK/HORSE   .PCX", 11},
      {" d:horse", "D:horse   .PCX", 11},
      {" 4:HORSE", "D:HORSE   .PCX", 11},
      {" ABC:HORSE", "A:HORSE   .PCX", 11},
      {" Q:HORSE", "C:/WORK/HORSE   .PCX", 11},
      {" 0:HORSE", "C:/WORK/HORSE   .PCX", 11},
      {" E:HORSE", "", 500},
      {" \\PICS\\HORSE", "C:\\PICS/HORSE   .PCX", 11},
      {" PICS\\HORSE", "C:\\PICS/HORSE   .PCX", 11},
      {" /PICS/HORSE", "C:\\PICS/HORSE   .PCX", 11},
      {" /PICS/SUB/HORSE", "C:\\PICS/SUB/HORSE   .PCX", 11},
      {" \\HORSE", "C:HORSE   .PCX", 11},
      {" D:\\PICS\\HORSE", "D:\\PICS/HORSE   .PCX", 11},
      {" \\NOSUCH\\HORSE", "C:", 3609},  // only the drive written
      {" \\PICS\\", "C:\\PICS/        .PCX", 11},
      {" HORSE X:", "C:/WORK/        .PCX", 11},
      {"", "C:/WORK/        .PCX", 11},
      {" WAIT KEY HORSE", "C:/WORK/HORSE   .PCX", 11},
      {" WAIT HORSE.PCX", "C:/WORK/        .PCX", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    // New drives for each case, because a name with a directory changes the current directory of
    // its drive.
    Drives drives;
    EXPECT_EQ(drives.run(c.tail), 1);
    EXPECT_EQ(display::state.error_code, c.error);
    // The path shows how far the run got: E: fails before anything is written and leaves it empty.
    EXPECT_STREQ(viewpict::state.image_path, c.path);
  }
}

TEST(ViewerRunTest, DriveRecordsAndTheRestore) {
  Drives drives;
  drives.run(" D:/PICS\\HORSE");
  // The separators tell where a record came from: the start directory is stored as /WORK/, while a
  // directory from the image name begins with a backslash and ends with a slash.
  EXPECT_STREQ(viewpict::state.drive_directories[kDriveC].text, "/WORK/");
  EXPECT_EQ(viewpict::state.drive_directories[kDriveC].length, 6);
  EXPECT_STREQ(viewpict::state.drive_directories[kDriveD].text, "\\PICS/");
  EXPECT_EQ(viewpict::state.drive_directories[kDriveD].length, 6);
  EXPECT_EQ(viewpict::state.highest_drive, 5);
  const Machine& m = drives.pc.state();
  EXPECT_EQ(m.dos.current_drive, kDriveC);
  EXPECT_EQ(m.dos.current_directory[kDriveC], "WORK");
  // The directory chosen on D: stays in force after the run; the start drive is selected again.
  EXPECT_EQ(m.dos.current_directory[kDriveD], "PICS");

  // A change to the root empties the record.
  drives.run(" \\HORSE");
  EXPECT_EQ(viewpict::state.drive_directories[kDriveC].length, 0);
  EXPECT_STREQ(viewpict::state.drive_directories[kDriveC].text, "");
  // This run moved C: to the root to look for the file, so finding WORK again shows that the start
  // directory was put back.
  EXPECT_EQ(drives.pc.state().dos.current_directory[kDriveC], "WORK");
}

TEST(ViewerRunTest, StartAtTheRootAndBeyondTheNinthDrive) {
  {
    Drives drives;
    drives.pc.state().dos.current_directory[kDriveC] = "";
    drives.run(" HORSE");
    EXPECT_STREQ(viewpict::state.start_directory, "/");
    EXPECT_STREQ(viewpict::state.drive_directories[kDriveC].text, "/");
    EXPECT_EQ(viewpict::state.drive_directories[kDriveC].length, 1);
    // The root's record is a single slash, so the path has one separator between drive and name,
    // not two.
    EXPECT_STREQ(viewpict::state.image_path, "C:/HORSE   .PCX");
  }
  {
    Drives drives;
    Machine& m = drives.pc.state();
    const int kDriveK = 10;
    // K: must be mounted before it can serve as the current drive; it shares A:'s empty directory.
    m.settings.mount[kDriveK] = drives.a_drive.path;
    m.dos.current_drive = kDriveK;
    drives.run(" HORSE");
    EXPECT_EQ(viewpict::state.drive_number, 11);
    EXPECT_EQ(viewpict::state.highest_drive, 11);
    // A start drive this high gets no record, so its directory is missing from the path, and
    // K:HORSE is relative to K:'s current directory.
    for (const viewpict::DriveDirectory& record :
         viewpict::state.drive_directories)
      EXPECT_EQ(record.length, 0);
    EXPECT_STREQ(viewpict::state.image_path, "K:HORSE   .PCX");
  }
}

TEST(ViewerRunTest, ALongCommandTailIsCutToItsBuffer) {
  const struct {
    // The longest case, 125 characters and the blank, makes 126, the most a DOS command tail holds
    // before its carriage return.
    size_t length;  // of the tail after its leading blank
  } cases[] = {{79}, {80}, {81}, {125}};
  for (const auto& c : cases) {
    Drives drives;
    std::string tail(1 + c.length, 'A');
    tail[0] = ' ';
    drives.run(tail);
    const uint8_t* copy = viewpict::command_tail;
    // Two bytes of the buffer are set aside for the carriage returns checked below; a tail that
    // fits is kept whole and a longer one loses its end.
    const size_t kept =
        std::min(tail.size(), size_t(viewpict::command_tail_size - 2));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy), kept),
              tail.substr(0, kept));
    EXPECT_EQ(copy[kept], 0x0D) << c.length;
    EXPECT_EQ(copy[kept + 1], 0x0D) << c.length;
  }
}

TEST(ViewerRunTest, ModeWithoutARowDecodesWithModeFourRows) {
  Drives drives;
  // Replaces the mode 4 set by Drives, and must come before the run because the viewer draws in
  // the mode it finds.
  bios_set_video_mode(3);
  PcxFields h;
  h.y_max = 3;
  h.bytes_per_line = 2;
  h.bits_per_pixel = 2;
  const std::vector<uint8_t> file =
      pcx_file(h, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08});
  write_file(drives.c_drive.path + "/WORK/TEXT.PCX", file);
  EXPECT_EQ(drives.run(" TEXT"), 0);
  const uint8_t* memory = drives.pc.state().adapter.text_memory;
  // Mode 4 keeps even rows from 0000h and odd rows from 2000h, 80 bytes apart within each half.
  // Row 3 is thus at 2000h + 1 * 50h = 2050h. The eight data bytes are all below C0h, so each is a
  // literal and two fill a row.
  const struct {
    uint16_t offset;
    uint8_t first, second;
  } rows[] = {{0x0000, 0x11, 0x22},
              {0x2000, 0x33, 0x44},
              {0x0050, 0x55, 0x66},
              {0x2050, 0x77, 0x08}};
  for (const auto& r : rows) {
    EXPECT_EQ(memory[r.offset], r.first) << std::hex << r.offset;
    EXPECT_EQ(memory[r.offset + 1], r.second) << std::hex << r.offset;
  }
  EXPECT_EQ(drives.pc.state().video.mode, 3);
}

TEST(ViewerRunTest, RunsAgainFromTheLoadValues) {
  Drives drives;
  // Leaves an error number and the key wait behind, so the next run passes only if it sets both
  // back itself.
  drives.run(" WAIT KEY \\NOSUCH\\X");
  EXPECT_EQ(display::state.error_code, 3609);
  EXPECT_EQ(viewpict::state.key_wait, 'y');
  // A file shorter than the header still loads without an error, which makes one byte enough here.
  write_file(drives.c_drive.path + "/WORK/ONE.PCX", std::string(1, 'x'));
  EXPECT_EQ(drives.run(" ONE"), 0);
  EXPECT_EQ(display::state.error_code, 0);
  EXPECT_EQ(viewpict::state.key_wait, 'n');
  EXPECT_EQ(viewpict::state.bytes_read, 1);
}

// The help page is stored as 23 lines of 40 characters, each ended by '$',
// the last one 38 characters long.
TEST(ViewerRunTest, HelpLinesAreFortyWide) {
  // Puts the load values in place without a run, so the help text can be read directly.
  viewpict::reset_program();
  ASSERT_EQ(display::state.help_page_lines, 23);
  const char* line = display::state.help_text;
  for (int i = 1; i <= 23; ++i) {
    const char* end = line;
    while (*end != '$' && *end != 0) ++end;
    // The scan also stops at a zero byte, so a missing '$' fails here instead of running past the
    // text.
    ASSERT_EQ(*end, '$') << "line " << i;
    EXPECT_EQ(end - line, i == 23 ? 38 : 40) << "line " << i;
    line = end + 1;
  }
}

// A read that DOS refuses (here: on a handle that is not open) is 885,
// shown at the error position, and leaves nothing loaded.
TEST(ViewerRunTest, AFailedReadIsReported) {
  Drives drives;
  viewpict::reset_program();
  // Set after the reset, which would otherwise put the load value back, and read_image is called
  // directly so that no file is opened first.
  viewpict::state.image_handle = 0x7FFF;
  drives.pc.feed_keys("k");
  viewpict::read_image();
  EXPECT_EQ(display::state.error_code, 885);
  EXPECT_EQ(viewpict::state.bytes_read, 0);
  EXPECT_EQ(display::state.error_shown, 'y');
  // The high byte is the row and the low byte the column: 17h is row 23, and column 7 is just past
  // the seven cells that the number takes.
  EXPECT_EQ(drives.pc.state().video.cursor_position[0], 0x1707);
}

}  // namespace
