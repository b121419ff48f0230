// The machine directory on disk: settings text, binary state, lock, and
// atomic replacement of both files.
#include "platform/host/machine_storage.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr char kSettingsName[] = "settings";
constexpr char kStateName[] = "state";
constexpr char kLockName[] = "lock";

// State file: magic, format version, payload size, payload, CRC-32 of all
// bytes before it. All numbers little-endian. The payload is the registers
// (the fields that register_fields lists), then one byte per 4-KB page of
// video memory (text memory first, then the four planes) saying whether the
// page is stored (1) or holds only zeros (0), then the stored pages in
// order: a screen in use fills a few pages, so a run reads and writes a few
// KB, not the whole adapter. Any change to the registers or to this layout
// needs a new kStateVersion, so that an older file is refused instead of
// misread.
constexpr char kStateMagic[8] = {'P', 'C', 'S', 'I', 'M', 'S', 'T', 0x1A};
constexpr uint32_t kStateVersion = 2;
constexpr size_t kStateHeaderSize = 16;
constexpr size_t kDirectoryField = 64;  // DOS's limit, zero-padded

constexpr size_t kSettingsMaxSize = 64 * 1024;

int lock_fd = -1;
// The settings text as last read or written, so that a save rewrites the
// file only when something changed.
std::string stored_settings;
bool settings_stored = false;
// The same for the state file: a run that changed nothing (a print, a
// status query) leaves the file as it is.
std::string stored_state;
bool state_stored = false;

std::string file_in(const std::string& directory, const char* name) {
  return directory + "/" + name;
}

std::string errno_text() { return strerror(errno); }

// Reads a whole file. Missing files answer false with `missing` set.
bool read_whole_file(const std::string& path, std::string* bytes,
                     bool* missing, std::string* error) {
  *missing = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
    } else {
      *error = path + ": " + errno_text();
    }
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = path + ": not a regular file";
    close(fd);
    return false;
  }
  bytes->resize(size_t(info.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path + ": " + errno_text();
      close(fd);
      return false;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  bytes->resize(done);
  close(fd);
  return true;
}

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`. On any failure the temporary file goes and `path` is untouched.
bool replace_file(const std::string& path, const std::string& bytes,
                  std::string* error) {
  std::string temp = path + ".new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot save " + path + ": " + errno_text();
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    done += size_t(n);
  }
  int failure = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  errno = failure;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    *error = "cannot save " + path + ": " + errno_text() +
             "; the previous file is kept";
    unlink(temp.c_str());
  }
  return ok;
}

std::string trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

bool parse_unsigned(const std::string& text, unsigned long max,
                    unsigned long* value) {
  if (text.empty() || text.size() > 9) return false;
  unsigned long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  if (v > max) return false;
  *value = v;
  return true;
}

// --- State serialisation: one field list for both directions. ---

struct StateWriter {
  std::string* out;
  void bytes(const uint8_t* p, size_t n) {
    out->append(reinterpret_cast<const char*>(p), n);
  }
  void u8(const uint8_t& v) { out->push_back(char(v)); }
  void u16(const uint16_t& v) {
    out->push_back(char(v & 0xFF));
    out->push_back(char(v >> 8));
  }
  void text(const std::string& s, size_t field) {
    out->append(s.substr(0, field - 1));
    out->append(field - std::min(s.size(), field - 1), '\0');
  }
};

struct StateReader {
  const uint8_t* p;
  void bytes(uint8_t* d, size_t n) {
    memcpy(d, p, n);
    p += n;
  }
  void u8(uint8_t& v) { v = *p++; }
  void u16(uint16_t& v) {
    v = uint16_t(p[0] | (p[1] << 8));
    p += 2;
  }
  void text(std::string& s, size_t field) {
    size_t n = strnlen(reinterpret_cast<const char*>(p), field);
    s.assign(reinterpret_cast<const char*>(p), n);
    p += field;
  }
};

// The small part of the state, before video memory in the file.
struct StateRegisters {
  uint8_t sequencer_index = 0, map_mask = 0, graphics_index = 0,
          read_map_select = 0;
  BiosVideoState video;
  KeyBuffer keyboard;
  DosState dos;
};

template <typename R, typename F>
void register_fields(R& r, F& f) {
  f.u8(r.sequencer_index);
  f.u8(r.map_mask);
  f.u8(r.graphics_index);
  f.u8(r.read_map_select);
  f.u8(r.video.mode);
  f.u8(r.video.active_page);
  for (auto& position : r.video.cursor_position) f.u16(position);
  f.u16(r.video.cursor_shape);
  f.u8(r.keyboard.count);
  for (auto& key : r.keyboard.keys) f.u16(key);
  f.u8(r.dos.current_drive);
  for (auto& directory : r.dos.current_directory) f.text(directory, kDirectoryField);
}

constexpr size_t kPageSize = 4096;
constexpr size_t kTextPages = sizeof(AdapterState::text_memory) / kPageSize;
constexpr size_t kMemoryPages =
    kTextPages + sizeof(AdapterState::planes) / kPageSize;
static_assert(sizeof(AdapterState::text_memory) % kPageSize == 0 &&
              sizeof(AdapterState::planes) % kPageSize == 0);

const uint8_t* memory_page(const AdapterState& adapter, size_t page) {
  if (page < kTextPages) return adapter.text_memory + page * kPageSize;
  return &adapter.planes[0][0] + (page - kTextPages) * kPageSize;
}

uint8_t* memory_page(AdapterState& adapter, size_t page) {
  return const_cast<uint8_t*>(
      memory_page(static_cast<const AdapterState&>(adapter), page));
}

bool all_zero(const uint8_t* page) {
  static const uint8_t kZeros[kPageSize] = {};
  return memcmp(page, kZeros, kPageSize) == 0;
}

size_t state_registers_size() {
  StateRegisters blank;
  std::string out;
  StateWriter writer{&out};
  register_fields(blank, writer);
  return out.size();
}

void put_u32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(char((v >> (8 * i)) & 0xFF));
}

uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}

uint32_t checksum(const std::string& bytes, size_t count) {
  return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()),
                        uInt(count)));
}

bool known_video_mode(uint8_t mode) {
  static const uint8_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10,
                                   13, 14, 16, 17, 18, 19};
  for (uint8_t known : kModes)
    if (known == mode) return true;
  return false;
}

bool valid_directory(const std::string& directory) {
  if (directory.size() >= kDirectoryField) return false;
  for (char c : directory) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || c == '/' || (c >= 'a' && c <= 'z')) return false;
  }
  return directory.empty() ||
         (directory.front() != '\\' && directory.back() != '\\');
}

}  // namespace

bool machine_directory_path(std::string* path, std::string* error) {
  const char* chosen = getenv("PCSIM_MACHINE");
  std::string result;
  if (chosen && *chosen) {
    result = chosen;
  } else {
    const char* state_home = getenv("XDG_STATE_HOME");
    if (state_home && state_home[0] == '/') {
      result = std::string(state_home) + "/pcsim";
    } else {
      const char* home = getenv("HOME");
      if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
      }
      if (!home || !*home) {
        *error = "no machine directory: set PCSIM_MACHINE or HOME";
        return false;
      }
      result = std::string(home) + "/.local/state/pcsim";
    }
  }
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(result, ignored);
  *path = absolute.empty() ? result : absolute.lexically_normal().string();
  while (path->size() > 1 && path->back() == '/') path->pop_back();
  return true;
}

bool machine_lock(const std::string& directory, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(directory, code);
  if (code) {
    *error = "cannot create machine directory " + directory + ": " +
             code.message();
    return false;
  }
  std::string path = file_in(directory, kLockName);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": " + errno_text();
    return false;
  }
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *error = "cannot lock " + path + ": " + errno_text();
    close(fd);
    return false;
  }
  machine_unlock();
  lock_fd = fd;
  return true;
}

void machine_unlock() {
  if (lock_fd >= 0) close(lock_fd);
  lock_fd = -1;
}

bool machine_load(Machine* m, bool state_too, bool* first_use,
                  std::string* error) {
  bool missing = false;
  std::string text;
  std::string settings_path = file_in(m->directory, kSettingsName);
  m->settings = Settings();
  settings_stored = false;
  state_stored = false;
  if (read_whole_file(settings_path, &text, &missing, error)) {
    std::string why;
    if (!parse_settings(text, &m->settings, &why)) {
      *error = settings_path + ": " + why;
      return false;
    }
    stored_settings = text;
    settings_stored = true;
  } else if (!missing) {
    return false;
  }
  *first_use = missing;
  if (!state_too) return true;

  std::string bytes;
  std::string state_path = file_in(m->directory, kStateName);
  if (read_whole_file(state_path, &bytes, &missing, error)) {
    std::string why;
    if (!parse_state(bytes, m, &why)) {
      *error = state_path + ": " + why;
      return false;
    }
    stored_state = std::move(bytes);
    state_stored = true;
  } else if (!missing) {
    return false;
  }
  *first_use = missing;
  return true;
}

bool machine_save(const Machine& m, bool state_too, std::string* error) {
  std::string settings = format_settings(m.settings);
  if (!settings_stored || settings != stored_settings) {
    if (!replace_file(file_in(m.directory, kSettingsName), settings, error))
      return false;
    stored_settings = settings;
    settings_stored = true;
  }
  if (!state_too) return true;
  std::string state = format_state(m);
  if (state_stored && state == stored_state) return true;
  if (!replace_file(file_in(m.directory, kStateName), state, error))
    return false;
  stored_state = std::move(state);
  state_stored = true;
  return true;
}

std::string format_settings(const Settings& s) {
  char version[16];
  snprintf(version, sizeof version, "%u.%02u", unsigned(s.dos_major),
           unsigned(s.dos_minor));
  std::string out =
      "# Settings of this virtual PC; change them with pcsim set, mount and lpt.\n";
  out += "dos-version = " + std::string(version) + "\n";
  out += "memory = " + std::to_string(s.memory_kb) + "\n";
  for (int d = 0; d < kDriveCount; ++d)
    if (!s.mount[d].empty())
      out += std::string("mount ") + char('A' + d) + " = " + s.mount[d] + "\n";
  for (int p = 0; p < kPrinterCount; ++p)
    if (!s.printer_route[p].empty())
      out += "lpt" + std::to_string(p + 1) + " = " + s.printer_route[p] + "\n";
  return out;
}

bool parse_settings(const std::string& text, Settings* settings,
                    std::string* error) {
  if (text.size() > kSettingsMaxSize) {
    *error = "not a settings file (too large)";
    return false;
  }
  Settings s;
  size_t start = 0;
  for (int line_number = 1; start < text.size(); ++line_number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::string where = "line " + std::to_string(line_number) + ": ";
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') {
        *error = where + "not a settings file (control characters)";
        return false;
      }
    }
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      *error = where + "expected \"name = value\"";
      return false;
    }
    std::string key = trim(line.substr(0, equals));
    std::string value = trim(line.substr(equals + 1));
    if (key == "dos-version") {
      if (!parse_dos_version(value, &s.dos_major, &s.dos_minor)) {
        *error = where + "dos-version must be X.Y, such as 3.30";
        return false;
      }
    } else if (key == "memory") {
      if (!parse_memory_kb(value, &s.memory_kb)) {
        *error = where + "memory must be 16 to 640 (KB)";
        return false;
      }
    } else if (key.size() == 7 && key.compare(0, 6, "mount ") == 0 &&
               key[6] >= 'A' && key[6] <= 'Z') {
      if (value.empty() || value[0] != '/') {
        *error = where + "a mount needs an absolute host directory";
        return false;
      }
      s.mount[key[6] - 'A'] = value;
    } else if (key.size() == 4 && key.compare(0, 3, "lpt") == 0 &&
               key[3] >= '1' && key[3] <= '3') {
      if (value.empty()) {
        *error = where + "a printer needs a file, device or |command";
        return false;
      }
      s.printer_route[key[3] - '1'] = value;
    } else {
      *error = where + "unknown setting \"" + key + "\"";
      return false;
    }
  }
  *settings = s;
  return true;
}

bool parse_dos_version(const std::string& text, uint8_t* major,
                       uint8_t* minor) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  std::string minor_text = text.substr(dot + 1);
  unsigned long high = 0, low = 0;
  if (!parse_unsigned(text.substr(0, dot), 99, &high) ||
      minor_text.size() > 2 || !parse_unsigned(minor_text, 99, &low))
    return false;
  *major = uint8_t(high);
  *minor = uint8_t(minor_text.size() == 1 ? low * 10 : low);
  return true;
}

bool parse_memory_kb(const std::string& text, uint16_t* kb) {
  unsigned long value = 0;
  if (!parse_unsigned(text, 640, &value) || value < 16) return false;
  *kb = uint16_t(value);
  return true;
}

std::string format_state(const Machine& m) {
  static const size_t registers_size = state_registers_size();
  uint8_t stored[kMemoryPages];
  size_t pages = 0;
  for (size_t page = 0; page < kMemoryPages; ++page) {
    stored[page] = !all_zero(memory_page(m.adapter, page));
    pages += stored[page];
  }
  size_t payload_size = registers_size + kMemoryPages + pages * kPageSize;
  std::string out;
  out.reserve(kStateHeaderSize + payload_size + 4);
  out.append(kStateMagic, sizeof kStateMagic);
  put_u32(&out, kStateVersion);
  put_u32(&out, uint32_t(payload_size));
  StateRegisters r;
  r.sequencer_index = m.adapter.sequencer_index;
  r.map_mask = m.adapter.map_mask;
  r.graphics_index = m.adapter.graphics_index;
  r.read_map_select = m.adapter.read_map_select;
  r.video = m.video;
  r.keyboard = m.keyboard;
  r.dos = m.dos;
  StateWriter writer{&out};
  register_fields(r, writer);
  writer.bytes(stored, sizeof stored);
  for (size_t page = 0; page < kMemoryPages; ++page)
    if (stored[page]) writer.bytes(memory_page(m.adapter, page), kPageSize);
  put_u32(&out, checksum(out, out.size()));
  return out;
}

bool parse_state(const std::string& bytes, Machine* m, std::string* error) {
  static const size_t registers_size = state_registers_size();
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < kStateHeaderSize ||
      memcmp(data, kStateMagic, sizeof kStateMagic) != 0) {
    *error = "not a machine state file";
    return false;
  }
  uint32_t version = get_u32(data + 8);
  if (version != kStateVersion) {
    *error = "state format version " + std::to_string(version) +
             " is not supported (this build reads version " +
             std::to_string(kStateVersion) + ")";
    return false;
  }
  // The page map says how long the file must be; the checksum then covers
  // the map too.
  size_t fixed = kStateHeaderSize + registers_size + kMemoryPages + 4;
  if (bytes.size() < fixed) {
    *error = "truncated machine state";
    return false;
  }
  const uint8_t* stored = data + kStateHeaderSize + registers_size;
  size_t pages = 0;
  for (size_t page = 0; page < kMemoryPages; ++page) pages += stored[page] != 0;
  size_t payload_size = registers_size + kMemoryPages + pages * kPageSize;
  size_t expected = kStateHeaderSize + payload_size + 4;
  if (get_u32(data + 12) != payload_size || bytes.size() != expected) {
    *error = bytes.size() < expected ? "truncated machine state"
                                     : "damaged machine state (wrong size)";
    return false;
  }
  if (get_u32(data + expected - 4) != checksum(bytes, expected - 4)) {
    *error = "damaged machine state (checksum mismatch)";
    return false;
  }
  // The registers are checked before anything of `m` changes.
  StateRegisters r;
  StateReader reader{data + kStateHeaderSize};
  register_fields(r, reader);
  bool valid = known_video_mode(r.video.mode) &&
               r.video.active_page < kDisplayPages &&
               r.keyboard.count <= kKeyBufferSize &&
               r.dos.current_drive < kDriveCount;
  for (const std::string& directory : r.dos.current_directory)
    valid = valid && valid_directory(directory);
  for (size_t page = 0; page < kMemoryPages; ++page)
    valid = valid && stored[page] <= 1;
  if (!valid) {
    *error = "damaged machine state (values out of range)";
    return false;
  }
  m->adapter.sequencer_index = r.sequencer_index;
  m->adapter.map_mask = r.map_mask;
  m->adapter.graphics_index = r.graphics_index;
  m->adapter.read_map_select = r.read_map_select;
  m->video = r.video;
  m->palette = default_palette(r.video.mode);
  m->keyboard = r.keyboard;
  m->dos = r.dos;
  reader.p += kMemoryPages;
  for (size_t page = 0; page < kMemoryPages; ++page) {
    if (stored[page])
      reader.bytes(memory_page(m->adapter, page), kPageSize);
    else
      memset(memory_page(m->adapter, page), 0, kPageSize);
  }
  return true;
}

std::string printer_route(const Machine& m, int printer) {
  if (!m.settings.printer_route[printer].empty())
    return m.settings.printer_route[printer];
  return m.directory + "/lpt" + std::to_string(printer + 1) + ".prn";
}
