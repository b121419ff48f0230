// Loading and saving a machine directory in process: a save writes only
// the files whose contents changed since this machine loaded or saved
// them, and knows nothing of other machines loaded in the same process.
#include <sys/stat.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/storage/machine_storage.h"
#include "tests/support/run_program.h"

namespace {

// A file's inode number and modification time: each save that writes a
// file replaces it with a new one.
std::string identity_of(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "missing";
  return std::to_string(info.st_ino) + "/" +
         std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

struct Files {
  std::string settings, state;
  bool operator==(const Files&) const = default;
};

Files files_of(const std::string& directory) {
  return {identity_of(directory + "/settings"),
          identity_of(directory + "/state")};
}

// A machine kept in `directory`, with the record of what its files hold.
struct MachineIn {
  explicit MachineIn(const std::string& directory) {
    files.directory = directory;
  }
  bool load(bool state_too, bool* first_use, std::string* error) {
    return machine_load(pc.get(), &files, state_too, first_use, error);
  }
  bool save(bool state_too, std::string* error) {
    return machine_save(*pc, &files, state_too, error);
  }
  std::unique_ptr<Machine> pc = std::make_unique<Machine>();
  MachineFiles files;
};

TEST(MachineStorage, ASaveWritesOnlyWhatChanged) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(MachineIn(dir.path).save(true, &error)) << error;
  const Files first = files_of(dir.path);
  ASSERT_NE(first.settings, "missing");
  ASSERT_NE(first.state, "missing");

  MachineIn m(dir.path);
  bool first_use = true;
  ASSERT_TRUE(m.load(true, &first_use, &error)) << error;
  EXPECT_FALSE(first_use);
  ASSERT_TRUE(m.save(true, &error)) << error;
  EXPECT_EQ(files_of(dir.path), first);

  m.pc->settings.memory_kb = 256;
  ASSERT_TRUE(m.save(true, &error)) << error;
  const Files second = files_of(dir.path);
  EXPECT_NE(second.settings, first.settings);
  EXPECT_EQ(second.state, first.state);

  m.pc->keyboard.count = 1;
  ASSERT_TRUE(m.save(true, &error)) << error;
  const Files third = files_of(dir.path);
  EXPECT_EQ(third.settings, second.settings);
  EXPECT_NE(third.state, second.state);

  // Loaded without its state, a machine writes the state it has.
  MachineIn settings_only(dir.path);
  ASSERT_TRUE(settings_only.load(false, &first_use, &error)) << error;
  ASSERT_TRUE(settings_only.save(true, &error)) << error;
  EXPECT_EQ(files_of(dir.path).settings, third.settings);
  EXPECT_NE(files_of(dir.path).state, third.state);
}

TEST(MachineStorage, AMachineThatWasNotLoadedWritesBothFiles) {
  TempDir dir;
  std::string error;
  bool first_use = false;
  MachineIn loaded(dir.path);
  ASSERT_TRUE(loaded.load(true, &first_use, &error)) << error;
  EXPECT_TRUE(first_use);
  ASSERT_TRUE(loaded.save(true, &error)) << error;
  const Files before = files_of(dir.path);
  // Same contents, but nothing tells this machine what the files hold.
  ASSERT_TRUE(MachineIn(dir.path).save(true, &error)) << error;
  const Files after = files_of(dir.path);
  EXPECT_NE(after.settings, before.settings);
  EXPECT_NE(after.state, before.state);
}

}  // namespace
