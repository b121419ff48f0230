// The loaders of the machine directory's two files, from arbitrary input.
//
// The first byte chooses what the rest is:
//   0  a settings file's text;
//   1  a state file's bytes as they are (mostly refused by the header,
//      size or checksum checks);
//   2  a state file's payload (registers, page map, pages): the header and
//      the checksum around it are made right, so that the checks behind
//      the checksum are reached.
//
// Beyond the sanitizers: what a loader accepts must come out of its
// formatter as a file that loads to the same thing again, and a refused
// state must leave the machine as it was.
#include <zlib.h>

#include <memory>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/host/storage/settings_file.h"
#include "platform/host/storage/state_file.h"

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

// A state file around `payload`: the header of this build's format with
// the payload's size, and its checksum.
std::string state_around(const std::string& payload) {
  static const std::string blank = format_state(Machine());
  std::string bytes = blank.substr(0, kStateHeaderSize - 4);  // magic, version
  const uint32_t size = uint32_t(payload.size());
  for (int i = 0; i < 4; ++i) bytes += char((size >> (8 * i)) & 0xFF);
  bytes += payload;
  const uint32_t crc = uint32_t(crc32(
      0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
  for (int i = 0; i < 4; ++i) bytes += char((crc >> (8 * i)) & 0xFF);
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
    state_bytes(state_around(rest));
  return 0;
}
