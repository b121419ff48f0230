// The loaders of the machine directory's two files, from arbitrary input.
//
// The first byte chooses what the rest is:
//   0  a settings file's text;
//   1  a state file's bytes as they are (mostly refused by the header,
//      size or checksum checks);
//   2  the register part of a state file: the rest is laid over the start
//      of a well-formed state's payload and the checksum made right, so
//      that the range checks behind the checksum are reached.
//
// Beyond the sanitizers: what a loader accepts must come out of its
// formatter as a file that loads to the same thing again, and a refused
// state must leave the machine as it was.
#include <string.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/host/machine_storage.h"

namespace {

constexpr size_t kStateHeaderSize = 16;  // magic, format version, payload size

void settings_text(const std::string& text) {
  Settings settings;
  std::string error;
  if (!parse_settings(text, &settings, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused settings file says why");
    return;
  }
  const std::string formatted = format_settings(settings);
  Settings again;
  FUZZ_CHECK(parse_settings(formatted, &again, &error),
             "formatted settings load again");
  FUZZ_CHECK(format_settings(again) == formatted,
             "settings survive a save and a load");
}

void state_bytes(const std::string& bytes) {
  static auto m = std::make_unique<Machine>();
  static auto copy = std::make_unique<Machine>();
  *m = Machine();
  const std::string before = format_state(*m);
  std::string error;
  if (!parse_state(bytes, m.get(), &error)) {
    FUZZ_CHECK(!error.empty(), "a refused state says why");
    FUZZ_CHECK(format_state(*m) == before, "a refused state changes nothing");
    return;
  }
  const std::string formatted = format_state(*m);
  FUZZ_CHECK(parse_state(formatted, copy.get(), &error),
             "a formatted state loads again");
  FUZZ_CHECK(format_state(*copy) == formatted,
             "the state survives a save and a load");
}

std::string with_registers(const std::string& registers) {
  static const std::string blank = format_state(Machine());
  std::string bytes = blank;
  const size_t room = bytes.size() - kStateHeaderSize - 4;
  memcpy(&bytes[kStateHeaderSize], registers.data(),
         registers.size() < room ? registers.size() : room);
  const size_t body = bytes.size() - 4;
  const uint32_t crc = uint32_t(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(body)));
  for (int i = 0; i < 4; ++i) bytes[body + i] = char((crc >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t choice = in.byte() % 3;
  const std::string rest = in.rest();
  if (choice == 0)
    settings_text(rest);
  else if (choice == 1)
    state_bytes(rest);
  else
    state_bytes(with_registers(rest));
  return 0;
}
