// The BIOS keyboard: the buffer first, then the host's key input; a test
// leaves its key in the buffer; the end of input reads as Enter without
// being stored.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/host/services/us_keyboard.h"
#include "platform/keyboard.h"
#include "tests/support/memory_machine.h"

namespace {

// A key word holds the scan code in its high byte and the character in its low byte: 'a' is 0x1E61
// and 'A' 0x1E41, the same key 0x1E. A line feed reads as Enter, 0x1C0D, and 0xE9, which has no
// key here, gets scan code 0.
TEST(Keyboard, KeyWordsCarryTheirKeysScanCodes) {
  struct Case {
    uint8_t byte;
    uint16_t key;
  };
  const Case cases[] = {
      {'\r', 0x1C0D}, {'\n', 0x1C0D}, {0x1B, 0x011B}, {' ', 0x3920},
      {'a', 0x1E61},  {'A', 0x1E41},  {'z', 0x2C7A},  {'q', 0x1071},
      {'1', 0x0231},  {'0', 0x0B30},  {'!', 0x0221},  {'?', 0x353F},
      {'/', 0x352F},  {0x03, 0x2E03}, {0x08, 0x0E08}, {0x09, 0x0F09},
      {0xE9, 0x00E9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(key_word_for_byte(c.byte), c.key) << "byte " << int(c.byte);
}

// A 0 in the second column means that shift gives no other character, as for one that is already
// shifted.
TEST(Keyboard, ShiftGivesTheUsKeysOtherCharacter) {
  const char cases[][2] = {{'a', 'A'}, {'z', 'Z'},  {'1', '!'},  {'0', ')'},
                           {'-', '_'}, {'=', '+'},  {'[', '{'},  {'`', '~'},
                           {';', ':'}, {'\'', '"'}, {'\\', '|'}, {'/', '?'},
                           {'A', 0},   {'!', 0},    {' ', 0}};
  for (const auto& c : cases) EXPECT_EQ(shifted_character(c[0]), c[1]) << c[0];
}

TEST(Keyboard, KeysWithoutACharacterHaveScanCodesOfTheirOwn) {
  // The casts need the enumerators to run from 0 up to kF12 without gaps.
  for (int a = 0; a <= int(SpecialKey::kF12); ++a) {
    uint16_t word = special_key_word(SpecialKey(a));
    EXPECT_EQ(word & 0xFF, 0) << a;
    EXPECT_NE(word, 0) << a;
    // Comparing with the earlier keys alone covers each pair once.
    for (int b = 0; b < a; ++b)
      EXPECT_NE(special_key_word(SpecialKey(b)), word) << a << " " << b;
  }
  EXPECT_EQ(special_key_word(SpecialKey::kUp), 0x4800);
  EXPECT_EQ(special_key_word(SpecialKey::kF12), 0x8600);
}

TEST(Keyboard, ATestLeavesTheKeyForTheWait) {
  MemoryMachine pc;
  pc.feed_keys("k");
  uint16_t key = 0;
  ASSERT_TRUE(bios_test_key(&key));
  EXPECT_EQ(key, 0x256B);
  ASSERT_TRUE(bios_test_key(&key));
  EXPECT_EQ(key, 0x256B);
  EXPECT_EQ(pc.state().keyboard.count, 1) << "the key stays in the buffer";
  EXPECT_EQ(bios_wait_key(), 0x256B);
  EXPECT_EQ(pc.state().keyboard.count, 0);
}

TEST(Keyboard, TheBufferComesBeforeNewInputInOrder) {
  MemoryMachine pc;
  uint16_t keys[kKeyBufferSize];
  for (int i = 0; i < kKeyBufferSize; ++i)
    keys[i] = static_cast<uint16_t>(0x1E00 + i);
  // The buffer is filled to its limit, so the fed "b" has to wait with the host until every
  // buffered key is taken.
  pc.buffer_keys(keys, kKeyBufferSize);
  pc.feed_keys("b");
  for (int i = 0; i < kKeyBufferSize; ++i)
    EXPECT_EQ(bios_wait_key(), 0x1E00 + i);
  EXPECT_EQ(bios_wait_key(), 0x3062);
}

TEST(Keyboard, EndOfInputIsAnEnterThatIsNotStored) {
  MemoryMachine pc;
  uint16_t key = 0;
  ASSERT_TRUE(bios_test_key(&key));
  EXPECT_EQ(key, 0x1C0D);
  // Were the Enter stored, it would still come out ahead of the Escape fed below.
  EXPECT_EQ(pc.state().keyboard.count, 0);
  EXPECT_EQ(bios_wait_key(), 0x1C0D);
  EXPECT_EQ(bios_wait_key(), 0x1C0D);
  pc.feed_keys("\x1b");
  EXPECT_EQ(bios_wait_key(), 0x011B) << "fed input goes on after an end";
}

// With no key source, the keys are the bytes of standard input.
TEST(Keyboard, StandardInputBytesAreKeysUntilItEnds) {
  int saved = dup(STDIN_FILENO);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "x\n", 2), 2);
  // With the last write end closed, a read after the two bytes reports the end; left open, it
  // would block.
  close(pipe_fds[1]);
  dup2(pipe_fds[0], STDIN_FILENO);
  close(pipe_fds[0]);
  {
    MemoryMachine pc;
    // A null key source is what selects standard input.
    pc.host().key_source = nullptr;
    uint16_t key = 0;
    ASSERT_TRUE(bios_test_key(&key));
    EXPECT_EQ(key, 0x2D78);
    EXPECT_EQ(bios_wait_key(), 0x2D78);
    EXPECT_EQ(bios_wait_key(), 0x1C0D);
    EXPECT_EQ(bios_wait_key(), 0x1C0D) << "at the end";
    EXPECT_EQ(pc.state().keyboard.count, 0);
  }
  // This also closes the pipe's read end, which descriptor 0 was the last to hold.
  dup2(saved, STDIN_FILENO);
  close(saved);
}

}  // namespace
