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

std::unique_ptr<Machine> machine_in(const std::string& directory) {
  auto m = std::make_unique<Machine>();
  m->directory = directory;
  return m;
}

TEST(MachineStorage, ASaveWritesOnlyWhatChanged) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(machine_save(machine_in(dir.path).get(), true, &error)) << error;
  const Files first = files_of(dir.path);
  ASSERT_NE(first.settings, "missing");
  ASSERT_NE(first.state, "missing");

  auto m = machine_in(dir.path);
  bool first_use = true;
  ASSERT_TRUE(machine_load(m.get(), true, &first_use, &error)) << error;
  EXPECT_FALSE(first_use);
  ASSERT_TRUE(machine_save(m.get(), true, &error)) << error;
  EXPECT_EQ(files_of(dir.path), first);

  m->settings.memory_kb = 256;
  ASSERT_TRUE(machine_save(m.get(), true, &error)) << error;
  const Files second = files_of(dir.path);
  EXPECT_NE(second.settings, first.settings);
  EXPECT_EQ(second.state, first.state);

  m->keyboard.count = 1;
  ASSERT_TRUE(machine_save(m.get(), true, &error)) << error;
  const Files third = files_of(dir.path);
  EXPECT_EQ(third.settings, second.settings);
  EXPECT_NE(third.state, second.state);

  // Loaded without its state, a machine writes the state it has.
  auto settings_only = machine_in(dir.path);
  ASSERT_TRUE(machine_load(settings_only.get(), false, &first_use, &error))
      << error;
  ASSERT_TRUE(machine_save(settings_only.get(), true, &error)) << error;
  EXPECT_EQ(files_of(dir.path).settings, third.settings);
  EXPECT_NE(files_of(dir.path).state, third.state);
}

TEST(MachineStorage, AMachineThatWasNotLoadedWritesBothFiles) {
  TempDir dir;
  std::string error;
  bool first_use = false;
  auto loaded = machine_in(dir.path);
  ASSERT_TRUE(machine_load(loaded.get(), true, &first_use, &error)) << error;
  EXPECT_TRUE(first_use);
  ASSERT_TRUE(machine_save(loaded.get(), true, &error)) << error;
  const Files before = files_of(dir.path);
  // Same contents, but nothing tells this machine what the files hold.
  ASSERT_TRUE(machine_save(machine_in(dir.path).get(), true, &error)) << error;
  const Files after = files_of(dir.path);
  EXPECT_NE(after.settings, before.settings);
  EXPECT_NE(after.state, before.state);
}

}  // namespace
