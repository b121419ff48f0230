// The machine commands: its status at a glance, its settings, and a fresh
// start.
#include "tools/pcsim/commands/machine_commands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/host/printing/print_job.h"
#include "platform/host/run/key_inbox.h"
#include "platform/host/run/program_entry.h"
#include "platform/host/services/printers.h"
#include "platform/host/storage/machine_storage.h"
#include "platform/host/storage/settings_table.h"
#include "platform/host/video/video_layout.h"

namespace pcsim {

// Goes through look_at_machine where the other commands here use open_machine, and it has no
// save_machine call: it takes the session as const and only prints.
int run_status(const Command& c, const Args& a) {
  if (!a.empty()) return usage_error(c, "no arguments expected");
  if (!look_at_machine(c)) return kFailure;
  const Machine& m = session();
  const MachineHost& host = session_host();
  const VideoLayout& layout = current_layout();
  uint16_t position = 0, shape = 0;
  // The BIOS packs two numbers in each word: row above column in the position, first above last
  // scan line in the shape. A position of 0C28h is printed as "12 40", a shape of 0607h as "6 7".
  bios_read_cursor(m.video.active_page, &position, &shape);
  printf("mode: %u (", m.video.mode);
  if (layout.text)
    printf("text, %u x %u)\n", layout.columns, layout.rows);
  else
    printf("graphics, %u x %u, %u colours)\n", layout.width, layout.height,
           layout_max_value(layout) + 1);
  printf("page: %u\n", m.video.active_page);
  printf("cursor: %u %u\n", position >> 8, position & 0xFF);
  printf("cursor shape: %u %u\n", shape >> 8, shape & 0xFF);
  printf("keys waiting: %u\n", m.keyboard.count);
  printf("current drive: %s\n", drive_name(m.dos.current_drive).c_str());
  for (int d = 0; d < kDriveCount; ++d) {
    if (!drive_present(m, d)) continue;
    // An empty mount on a drive that is present means the run's own directory, so the host's
    // working directory is shown in its place.
    bool run_directory = m.settings.mount[d].empty();
    printf("drive %s %s%s, current directory \\%s\n", drive_name(d).c_str(),
           run_directory ? host.host_cwd.c_str() : m.settings.mount[d].c_str(),
           run_directory ? " (each run's own directory)" : "",
           m.dos.current_directory[d].c_str());
  }
  for (int p = 0; p < kPrinterCount; ++p) {
    printf("printer %d: %s\n", p + 1, printer_route(m, host, p).c_str());
    const JobShelf shelf = print_job_place(m, host, p).shelf;
    // Comes before the job lines and the open job's size are read, so that both tell of the shelf
    // as this call leaves it.
    job_look_after(shelf);
    for (const std::string& line : job_lines(shelf))
      printf("printer %d %s\n", p + 1, line.c_str());
    off_t open_job = job_open_size(shelf);
    // A negative size means no job is open; an open job that has no bytes yet has size 0 and is
    // still listed.
    if (open_job >= 0)
      printf("printer %d job: open, %lld bytes\n", p + 1, (long long)open_job);
  }
  for (int r = 0; r < kSettingRowCount; ++r) {
    const SettingRow& row = kSettingRows[r];
    // A row of the table without a label is left out of the status.
    if (!row.label) continue;
    printf("%s: %s%s\n", row.label, setting_shown(row, m.settings).c_str(),
           row.label_unit);
  }
  return kSuccess;
}

// Joins key and values of each settable row with " | ", so a row added to the table appears in the
// usage without a change here.
std::string set_usage() {
  std::string usage;
  for (int r = 0; r < kSettingRowCount; ++r) {
    const SettingRow& row = kSettingRows[r];
    if (!setting_is_settable(row)) continue;
    usage += (usage.empty() ? "" : " | ") + std::string(row.key) + " " +
             setting_value_usage(row);
  }
  return usage;
}

// Gathers the parts first, because the last one is joined differently and the loop must know which
// it is. Parts a, b and c give "set a, b, or c"; a alone gives "set a".
std::string set_summary() {
  std::vector<const char*> parts;
  for (int r = 0; r < kSettingRowCount; ++r)
    if (setting_is_settable(kSettingRows[r]))
      parts.push_back(kSettingRows[r].summary);
  std::string summary = "set";
  for (size_t i = 0; i < parts.size(); ++i)
    summary += std::string(i == 0                  ? " "
                           : i + 1 == parts.size() ? ", or "
                                                   : ", ") +
               parts[i];
  return summary;
}

int run_set(const Command& c, const Args& a) {
  if (a.size() != 2) return usage_error(c, "a setting and its value expected");
  std::optional<SettingKey> key = find_setting_key(a[0]);
  // A key the table knows but does not let the user set gets the same answer as an unknown one.
  if (!key || !setting_is_settable(*key->row))
    return usage_error(c, "no setting \"" + a[0] + "\"");
  // A trial parse into a scratch object: a bad value is refused before the machine is opened.
  // `wanted` is then dropped, since its other fields do not hold the machine's settings.
  Settings wanted;
  std::string why;
  if (!parse_setting(*key, a[1], &wanted, &why))
    return usage_error(
        c, std::string(key->row->subject) + " is " + setting_rule(*key->row));
  if (!open_machine(c, false)) return kFailure;
  // Parsed again, now into the session's settings, so that only this one changes. The value has
  // already passed the trial, so the result is not checked.
  parse_setting(*key, a[1], &session().settings, &why);
  return save_machine(c, false);
}

int run_reset(const Command& c, const Args& a) {
  if (!a.empty()) return usage_error(c, "no arguments expected");
  // The state is not read: a reset is also the way out of a damaged one.
  if (!open_machine(c, false)) return kFailure;
  std::string error;
  // Done before power_on, so that when the handed keys cannot be dropped the command fails with
  // nothing reset or saved.
  if (!drop_handed_keys(&session(), session_host().directory, &error))
    return failure(c, error);
  power_on(&session());
  apply_start_rules(&session());
  // A command that has had its whole job and still runs is ended at once;
  // then the open jobs end, as lpt-end ends them, and go out.
  for (int p = 0; p < kPrinterCount; ++p) {
    const JobShelf shelf = print_job_place(session(), session_host(), p).shelf;
    // The text is empty when there is nothing to tell. The call must precede job_end, which closes
    // the job whether or not a command was ended.
    std::string ended = job_end_finished_command(shelf);
    if (!ended.empty()) printf("%s\n", ended.c_str());
    job_end(shelf);
  }
  // Saves with true although the machine was opened with false: power_on has built a complete new
  // state, which replaces the stored one that was not read.
  return save_machine(c, true);
}

}  // namespace pcsim
