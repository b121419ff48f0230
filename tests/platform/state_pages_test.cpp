// The state file stores only the pages of video memory that hold something,
// and a run that changed nothing leaves the file alone: the two things that
// keep the load and save of every run cheap.
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/state_file.h"
#include "platform/host/storage/state_store.h"
#include "tests/support/run_program.h"

namespace {

constexpr size_t kPage = kStatePageSize;

// Where one byte of video memory lives, as text memory or a plane offset.
struct Touch {
  int plane;  // -1 for text memory
  size_t offset;
};

uint8_t& byte_at(Machine& m, const Touch& t) {
  return t.plane < 0 ? m.adapter.text_memory[t.offset]
                     : m.adapter.planes[t.plane][t.offset];
}

TEST(StatePages, OnlyPagesInUseAreStoredAndTheRestLoadsAsZeros) {
  const size_t blank_size = format_state(Machine()).size();
  struct Case {
    const char* name;
    std::vector<Touch> touches;
    size_t pages;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"first text byte", {{-1, 0}}, 1},
      {"last text byte", {{-1, 0x7FFF}}, 1},
      {"two bytes of one page", {{0, 0x1000}, {0, 0x1FFF}}, 1},
      {"last byte of the last plane", {{3, 0xFFFF}}, 1},
      {"one page in every plane",
       {{0, 5}, {1, 0x4000}, {2, 0x8000}, {3, 0xC000}},
       4},
  };
  for (const Case& c : cases) {
    auto saved = std::make_unique<Machine>();
    for (const Touch& t : c.touches) byte_at(*saved, t) = 0x5A;
    const std::string bytes = format_state(*saved);
    EXPECT_EQ(bytes.size(), blank_size + c.pages * kPage) << c.name;

    // A machine full of other bytes: whatever the file leaves out is zero.
    auto loaded = std::make_unique<Machine>();
    memset(loaded->adapter.text_memory, 0xA5,
           sizeof loaded->adapter.text_memory);
    memset(loaded->adapter.planes, 0xA5, sizeof loaded->adapter.planes);
    std::string error;
    ASSERT_TRUE(parse_state(bytes, loaded.get(), &error))
        << c.name << ": " << error;
    EXPECT_EQ(0, memcmp(saved->adapter.text_memory, loaded->adapter.text_memory,
                        sizeof saved->adapter.text_memory))
        << c.name;
    EXPECT_EQ(0, memcmp(saved->adapter.planes, loaded->adapter.planes,
                        sizeof saved->adapter.planes))
        << c.name;
  }
}

// A state whose rest comes in short reads, each filling part of a vector
// and moving it along, as preadv may: the checksum still covers every page.
TEST(StatePages, ALoadWhoseRestComesInShortReadsTakesTheState) {
  auto saved = std::make_unique<Machine>();
  for (const Touch& t :
       {Touch{-1, 0}, Touch{0, 0x1000}, Touch{0, 0x2000}, Touch{2, 0x8000}})
    byte_at(*saved, t) = 0x5A;
  const std::string bytes = format_state(*saved);
  const std::string rest = bytes.substr(kPage);
  size_t from = 0;
  auto short_reads = [&](iovec* vectors, int count) {
    while (count > 0) {
      size_t n = std::min<size_t>({vectors->iov_len, 1000, rest.size() - from});
      if (n == 0) return false;
      memcpy(vectors->iov_base, rest.data() + from, n);
      from += n;
      vectors->iov_base = static_cast<char*>(vectors->iov_base) + n;
      vectors->iov_len -= n;
      if (vectors->iov_len == 0) {
        ++vectors;
        --count;
      }
    }
    return true;
  };
  auto loaded = std::make_unique<Machine>();
  std::string error;
  ASSERT_TRUE(load_state_into(std::string_view(bytes).substr(0, kPage),
                              loaded.get(), short_reads, &error))
      << error;
  EXPECT_EQ(from, rest.size());
  EXPECT_EQ(0, memcmp(saved->adapter.text_memory, loaded->adapter.text_memory,
                      sizeof saved->adapter.text_memory));
  EXPECT_EQ(0, memcmp(saved->adapter.planes, loaded->adapter.planes,
                      sizeof saved->adapter.planes));
}

// Puts a correct checksum back after an edit, as a foreign writer would, so
// that the checks behind the checksum are what must catch the edit.
void reseal(std::string* bytes) {
  size_t body = bytes->size() - 4;
  uint32_t crc = uint32_t(
      crc32(0, reinterpret_cast<const Bytef*>(bytes->data()), uInt(body)));
  for (int i = 0; i < 4; ++i) (*bytes)[body + i] = char(crc >> (8 * i));
}

TEST(StatePages, APageMapThatDisagreesWithTheFileIsRefused) {
  auto m = std::make_unique<Machine>();
  m->adapter.planes[2][0x2345] = 1;
  const std::string good = format_state(*m);
  // The map sits right before the stored pages; its entry for plane 2's
  // third page is 1, the others 0.
  const size_t map = good.size() - 4 - kPage - kStateMemoryPages;
  const size_t entry = map + 8 + 2 * 16 + 2;
  ASSERT_EQ(good[entry], 1);
  struct Case {
    const char* name;
    size_t at;
    char value;
    const char* message;
  };
  const Case cases[] = {
      {"a stored page dropped from the map", entry, 0, "wrong size"},
      {"a page added to the map", map, 1, "truncated"},
      {"a map entry that is no flag", entry, 2, "out of range"},
      {"a filling byte before the map that is no zero", map - 1, 1,
       "out of range"},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    bad[c.at] = c.value;
    reseal(&bad);
    auto loaded = std::make_unique<Machine>();
    loaded->adapter.planes[2][0x2345] = 7;
    std::string error;
    EXPECT_FALSE(parse_state(bad, loaded.get(), &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos)
        << c.name << ": " << error;
    EXPECT_EQ(loaded->adapter.planes[2][0x2345], 7) << c.name;
  }
}

// Whether `m` is the state of the file that holds `bytes`, as a save asks
// after a load of that file.
bool unchanged(const std::string& bytes, const Machine& m) {
  TempDir dir;
  const std::string path = dir.path + "/state";
  write_file(path, bytes);
  auto loaded = std::make_unique<Machine>();
  StoredBytes stored;
  std::string error;
  struct stat info;
  EXPECT_EQ(load_state(path, loaded.get(), &stored, &error, &info),
            FileRead::kRead)
      << error;
  return state_unchanged(path, stored, m);
}

// A save compares the machine with the file instead of formatting it
// again: the comparison must say "the same" exactly when the formatted
// bytes would be.
TEST(StatePages, TheComparisonWithTheFileAgreesWithTheFormattedBytes) {
  auto base = std::make_unique<Machine>();
  base->adapter.planes[1][0x0800] = 3;
  base->adapter.text_memory[0x10] = 'A';
  // Stored pages of more than one buffer of the comparison.
  for (int plane = 0; plane < 4; ++plane)
    for (int page = 0; page < 8; ++page)
      base->adapter.planes[plane][page * 0x1000 + plane] = uint8_t(page + 1);
  const std::string bytes = format_state(*base);
  EXPECT_TRUE(unchanged(bytes, *base));
  struct Case {
    const char* name;
    void (*change)(Machine&);
  };
  const Case cases[] = {
      {"a byte of a stored page",
       [](Machine& m) { m.adapter.planes[1][0x0FFF] = 1; }},
      {"a stored page cleared",
       [](Machine& m) { m.adapter.planes[1][0x0800] = 0; }},
      {"a byte of a page of zeros",
       [](Machine& m) { m.adapter.planes[3][0xFFFF] = 1; }},
      {"the last byte of the last stored page",
       [](Machine& m) { m.adapter.planes[3][0x7FFF] = 9; }},
      {"a register", [](Machine& m) { m.adapter.read_map_select = 2; }},
      {"the palette", [](Machine& m) { m.palette.dac[5][1] ^= 1; }},
      {"a directory", [](Machine& m) { m.dos.current_directory[2] = "X"; }},
  };
  for (const Case& c : cases) {
    auto changed = std::make_unique<Machine>(*base);
    c.change(*changed);
    EXPECT_NE(format_state(*changed), bytes) << c.name;
    EXPECT_FALSE(unchanged(bytes, *changed)) << c.name;
  }
  // A file that stores a page of zeros is not what a save writes.
  auto zeros = std::make_unique<Machine>();
  zeros->adapter.planes[1][0x0800] = 3;
  zeros->adapter.planes[2][0] = 1;
  std::string stored_zeros = format_state(*zeros);
  const size_t page = stored_zeros.size() - 4 - kPage;
  ASSERT_EQ(stored_zeros[page], 1);
  stored_zeros[page] = 0;
  reseal(&stored_zeros);
  std::string error;
  ASSERT_TRUE(parse_state(stored_zeros, zeros.get(), &error)) << error;
  EXPECT_FALSE(unchanged(stored_zeros, *zeros));
}

// The state file's inode number and modification time: a new file replaces
// the old one on every save.
std::string identity_of(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "missing";
  return std::to_string(info.st_ino) + "/" +
         std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

TEST(StatePages, ARunThatChangesNothingLeavesTheStateFileAlone) {
  TestMachine m;
  m.pcsim({"mode", "18"});
  m.pcsim({"lpt", "1", m.work_dir.path + "/print.prn"});
  const std::string state = m.machine_dir.path + "/state";
  // The first print leaves the graphics controller as a print leaves it.
  ASSERT_EQ(m.run({"grafdump", "WINDOW=0,0,7,0"}).exit_code, 0);
  const std::string before = identity_of(state);
  const std::string bytes = read_file(state);
  ASSERT_EQ(m.run({"grafdump", "WINDOW=0,0,7,0"}).exit_code, 0);
  EXPECT_EQ(identity_of(state), before);
  EXPECT_EQ(read_file(state), bytes);
  // A run that does change something saves a new file.
  m.pcsim({"type", "k"});
  EXPECT_NE(identity_of(state), before);
}

// A save keeps the file it wrote as the record of what the directory holds:
// a second save of the same machine in the same run writes nothing.
TEST(StatePages, ASecondSaveOfAnUnchangedMachineLeavesTheFileAlone) {
  TempDir dir;
  auto m = std::make_unique<Machine>();
  MachineFiles files;
  files.directory = dir.path;
  m->adapter.planes[0][5] = 9;
  std::string error;
  ASSERT_TRUE(machine_save(*m, &files, true, &error)) << error;
  const std::string state = dir.path + "/state";
  const std::string first = identity_of(state);
  ASSERT_TRUE(machine_save(*m, &files, true, &error)) << error;
  EXPECT_EQ(identity_of(state), first);
  m->adapter.planes[0][6] = 1;
  ASSERT_TRUE(machine_save(*m, &files, true, &error)) << error;
  EXPECT_NE(identity_of(state), first);
  auto loaded = std::make_unique<Machine>();
  ASSERT_TRUE(parse_state(read_file(state), loaded.get(), &error)) << error;
  EXPECT_EQ(loaded->adapter.planes[0][6], 1);
}

}  // namespace
