// The state file's two slots: a save writes the slot that does not hold the
// state it follows, in place, and a load takes the newest whole state; a
// file that another process changed before the save gets the run's state
// whole.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/state_file.h"
#include "tests/support/run_program.h"

namespace {

// A machine kept in a directory, with the record of what its files hold.
struct Kept {
  explicit Kept(const std::string& dir) { files.directory = dir; }
  bool load(std::string* error) {
    bool first_use = false;
    return machine_load(pc.get(), &files, true, &first_use, error);
  }
  bool save(std::string* error) {
    return machine_save(*pc, &files, true, error);
  }
  std::unique_ptr<Machine> pc = std::make_unique<Machine>();
  MachineFiles files;
};

// A machine of `dir` whose screen and keys tell it from others by `mark`.
std::unique_ptr<Kept> marked(const std::string& dir, uint8_t mark) {
  auto m = std::make_unique<Kept>(dir);
  m->pc->adapter.planes[1][0x2000] = mark;
  m->pc->adapter.text_memory[mark] = mark;
  m->pc->keyboard.keys[0] = mark;
  m->pc->keyboard.count = 1;
  return m;
}

// The mark of the machine that the state file of `dir` loads as, or -1
// with the load's error.
int mark_of(const std::string& dir, std::string* error) {
  Kept m(dir);
  if (!m.load(error)) return -1;
  return m.pc->adapter.planes[1][0x2000];
}

ino_t inode_of(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

TEST(StateStore, SavesGoToAlternateSlotsInPlaceAndLoadTheNewestWhole) {
  TempDir dir;
  const std::string path = dir.path + "/state";
  std::string error;
  auto m = marked(dir.path, 1);
  ASSERT_TRUE(m->save(&error)) << error;
  const ino_t inode = inode_of(path);
  const size_t one_slot = read_file(path).size();
  EXPECT_LT(one_slot, kStateSlotStride);
  for (uint8_t mark = 2; mark <= 5; ++mark) {
    m->pc->adapter.planes[1][0x2000] = mark;
    ASSERT_TRUE(m->save(&error)) << error;
    EXPECT_EQ(inode_of(path), inode) << "save " << int(mark);
    EXPECT_EQ(mark_of(dir.path, &error), mark) << error;
  }
  EXPECT_GT(read_file(path).size(), kStateSlotStride);
  // Mark 5 went to slot 0, 4 is in slot 1: with 5 damaged (as a save
  // killed while writing leaves it), 4 loads.
  std::string bytes = read_file(path);
  bytes[one_slot / 2] ^= 0x40;
  write_file(path, bytes);
  EXPECT_EQ(mark_of(dir.path, &error), 4) << error;
  // With 4 cut short as well, nothing whole is left.
  write_file(path, bytes.substr(0, kStateSlotStride + 100));
  EXPECT_EQ(mark_of(dir.path, &error), -1);
  EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
}

// What another process may do to the state file while a run holds it,
// before the run saves: each time, a run that changed its machine leaves
// its state whole, and one that changed nothing leaves the outside state.
TEST(StateStore, ARunsSaveWinsWholeOverAnOutsideChange) {
  struct Case {
    const char* name;
    // Changes the state file `path`, given a file of another machine.
    std::function<void(const std::string& path, const std::string& other)>
        change;
    int outside_mark;  // what the file loads as after the change; -1 none
  };
  const Case cases[] = {
      {"a copy of the same size written in place",
       [](const std::string& path, const std::string& other) {
         write_file(path, other);
       },
       9},
      {"a smaller copy written in place: its first slot",
       [](const std::string& path, const std::string& other) {
         write_file(path, other.substr(0, kStateSlotStride));
       },
       8},
      {"a copy cut short written in place",
       [](const std::string& path, const std::string& other) {
         write_file(path, other.substr(0, 5000));
       },
       -1},
      {"cut to nothing",
       [](const std::string& path, const std::string&) {
         ASSERT_EQ(truncate(path.c_str(), 0), 0);
       },
       -1},
      {"replaced by rename",
       [](const std::string& path, const std::string& other) {
         write_file(path + ".tmp", other);
         std::filesystem::rename(path + ".tmp", path);
       },
       9},
      {"its own bytes written back in place",
       [](const std::string& path, const std::string&) {
         write_file(path, read_file(path));
       },
       3},
  };
  for (const Case& c : cases) {
    for (bool changes : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (changes ? ", run changes" : ""));
      TempDir dir, elsewhere;
      const std::string path = dir.path + "/state";
      std::string error;
      // The other machine's file has two slots, as a saved one does.
      auto other = marked(elsewhere.path, 8);
      ASSERT_TRUE(other->save(&error)) << error;
      other->pc->adapter.planes[1][0x2000] = 9;
      ASSERT_TRUE(other->save(&error)) << error;
      auto m = marked(dir.path, 2);
      ASSERT_TRUE(m->save(&error)) << error;
      m->pc->adapter.planes[1][0x2000] = 3;
      ASSERT_TRUE(m->save(&error)) << error;

      Kept run(dir.path);
      ASSERT_TRUE(run.load(&error)) << error;
      c.change(path, read_file(elsewhere.path + "/state"));
      EXPECT_EQ(mark_of(dir.path, &error), c.outside_mark) << error;
      if (changes) run.pc->adapter.planes[1][0x2000] = 7;
      ASSERT_TRUE(run.save(&error)) << error;
      EXPECT_EQ(mark_of(dir.path, &error), changes ? 7 : c.outside_mark)
          << error;
      if (!changes) continue;
      // And the next save goes in place again.
      const ino_t inode = inode_of(path);
      run.pc->adapter.planes[1][0x2000] = 6;
      ASSERT_TRUE(run.save(&error)) << error;
      EXPECT_EQ(mark_of(dir.path, &error), 6) << error;
      EXPECT_EQ(inode_of(path), inode);
    }
  }
}

}  // namespace
