// The printer ports: bytes arrive complete and in order at the sink or the
// route, and a failing host write turns the status into a dead printer's.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/host/services/printers.h"
#include "platform/printers.h"
#include "tests/support/memory_machine.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint8_t kReady = 0x90;
constexpr uint8_t kDead = 0x99;
constexpr uint8_t kTimedOut = 0x11;

std::string pattern(size_t length, int seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>(i * 31 + seed);
  return bytes;
}

// The statuses of printing `bytes`, compressed to where they change.
std::string send(uint8_t printer, const std::string& bytes,
                 size_t* first_dead) {
  *first_dead = std::string::npos;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t status =
        bios_print_character(printer, static_cast<uint8_t>(bytes[i]));
    if (status == kDead && *first_dead == std::string::npos) *first_dead = i;
    if (status != kReady && status != kDead) return "unexpected status";
    if (*first_dead != std::string::npos && status != kDead)
      return "came back to life";
  }
  return "";
}

TEST(Printers, EveryByteArrivesInOrderPerPrinter) {
  MemoryMachine pc;
  std::string first = pattern(10000, 1), second = pattern(3, 7);
  size_t dead;
  EXPECT_EQ(send(0, first, &dead), "");
  EXPECT_EQ(send(2, second, &dead), "");
  EXPECT_EQ(dead, std::string::npos);
  std::string message;
  EXPECT_TRUE(printers_flush(&message));
  EXPECT_EQ(pc.printer_bytes[0], first);
  EXPECT_EQ(pc.printer_bytes[1], "");
  EXPECT_EQ(pc.printer_bytes[2], second);
}

TEST(Printers, AFailedWriteGivesTimeOutAndIoErrorFromThenOn) {
  MemoryMachine pc;
  pc.printer_fails[1] = true;
  size_t dead;
  EXPECT_EQ(send(1, pattern(20000, 3), &dead), "");
  EXPECT_NE(dead, std::string::npos);
  EXPECT_LT(dead, 20000u);
  EXPECT_EQ(bios_print_character(0, 'x'), kReady) << "other printers unharmed";
  std::string message;
  EXPECT_FALSE(printers_flush(&message));
  EXPECT_NE(message.find("LPT2"), std::string::npos) << message;
  EXPECT_EQ(pc.printer_bytes[0], "x");
}

TEST(Printers, AFailingPrinterFailsOnTheFirstByte) {
  MemoryMachine pc;
  pc.printer_fails[0] = true;
  EXPECT_EQ(bios_print_character(0, 'a'), kDead);
  std::string message;
  EXPECT_FALSE(printers_flush(&message));
  EXPECT_FALSE(message.empty());
}

// A block goes out as its bytes one at a time would, across the port's
// chunks, and stops with the status of a printer that fails.
TEST(Printers, BlocksArriveAsTheirBytesWouldAndStopOnAFailure) {
  MemoryMachine pc;
  std::string expected;
  int seed = 0;
  for (size_t length : {size_t{1}, size_t{5}, size_t{0}, size_t{65535},
                        size_t{3}, size_t{40000}}) {
    std::string block = pattern(length, ++seed);
    EXPECT_EQ(
        bios_print_characters(0, reinterpret_cast<const uint8_t*>(block.data()),
                              uint16_t(length)),
        kReady)
        << length;
    expected += block;
  }
  pc.printer_fails[1] = true;
  const std::string doomed = pattern(300, 9);
  EXPECT_EQ(bios_print_characters(
                1, reinterpret_cast<const uint8_t*>(doomed.data()), 300),
            kDead);
  EXPECT_EQ(bios_print_characters(
                3, reinterpret_cast<const uint8_t*>(doomed.data()), 300) &
                0x09,
            0x09);
  std::string message;
  EXPECT_FALSE(printers_flush(&message));
  EXPECT_TRUE(pc.printer_bytes[0] == expected);
}

TEST(Printers, NoSuchPrinterIsDead) {
  MemoryMachine pc;
  EXPECT_EQ(bios_print_character(3, 'a') & 0x09, 0x09);
}

// Routes on the host: files are appended to, and routes that fail (a
// command that is not there among them) give the dead status from the
// first byte on.
TEST(PrinterRoutes, RoutesDeliverOrFail) {
  TempDir dir;
  struct Case {
    std::string route;    // empty: the default file in the machine dir
    std::string capture;  // where the bytes should land
    size_t length;
    bool fails;
  };
  const Case cases[] = {
      {"", dir.path + "/lpt1.prn", 9000, false},
      {dir.path + "/out.prn", dir.path + "/out.prn", 100, false},
      {"/dev/full", "", 9000, true},
      {"/dev/no-such-printer", "", 10, true},
      {dir.path + "/no/such/dir/x.prn", "", 10, true},
      {"|no-such-print-command -o raw", "", 10, true},
  };
  for (const Case& c : cases) {
    for (int run = 0; run < 2; ++run) {
      MemoryMachine pc;
      pc.host().printer_sink = nullptr;
      pc.host().directory = dir.path;
      pc.state().settings.printer_route[0] = c.route;
      std::string bytes = pattern(c.length, run);
      size_t dead;
      EXPECT_EQ(send(0, bytes, &dead), "") << c.route;
      std::string message;
      bool complete = printers_flush(&message);
      EXPECT_EQ(complete, !c.fails) << c.route << ": " << message;
      if (c.fails) {
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(dead, 0u) << c.route << ": fails on the first byte";
        continue;
      }
      EXPECT_EQ(dead, std::string::npos) << c.route;
      std::string expected = pattern(c.length, 0);
      if (run == 1) expected += bytes;  // appended
      EXPECT_EQ(read_file(c.capture), expected) << c.route;
    }
  }
}

// A route that takes no byte for the printer time-out answers as a busy
// printer the BIOS gave up on: time-out, not busy clear (11h), from then on
// at once.
TEST(PrinterRoutes, ARouteThatTakesNoByteAnswersTimeOut) {
  TempDir dir;
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  MemoryMachine pc;
  pc.host().printer_sink = nullptr;
  pc.state().settings.printer_route[1] = fifo;
  pc.state().settings.printer_timeout_s = 1;
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  EXPECT_EQ(bios_print_character(1, 'a'), kTimedOut);
  const auto first = Clock::now();
  EXPECT_GE(first - started, std::chrono::seconds(1));
  EXPECT_EQ(bios_print_character(1, 'b'), kTimedOut);
  EXPECT_LT(Clock::now() - first, std::chrono::milliseconds(500));
  std::string message;
  EXPECT_FALSE(printers_flush(&message));
  EXPECT_EQ(message.rfind("LPT2: time-out", 0), 0u) << message;
}

}  // namespace
