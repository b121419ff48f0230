// How a run of a program (or of pcsim) begins on the host: find and lock
// the machine directory, load the machine, meet the host's current
// directory, and set up what DOS hands a program it starts.
#ifndef PLATFORM_HOST_RUN_PROGRAM_ENTRY_H_
#define PLATFORM_HOST_RUN_PROGRAM_ENTRY_H_

#include <stdint.h>

#include <functional>
#include <string>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_host.h"

// The process entry of a program: locks and loads (or creates) the machine
// directory, attaches the machine as `machine` (its host side as
// `machine_host`), gives the program its
// prefix with the command tail built from argv[1..] and its memory block.
// A machine that cannot be loaded ends the process with a one-line message
// on stderr and exit status 1. $PCSIM_RUN_MOUNT, "X:/host/directory",
// mounts a drive for this run only, over the settings (`pcsim view` hands
// the viewer its picture so); a value of another form ends the process so.
void machine_start(int argc, char** argv);

// The part of machine_start that pcsim shares: locks and loads the machine
// of the machine directory into `m` (its state only when `state_too`),
// applies the start rules and attaches `m` as `machine` and `host` as
// `machine_host`. `m` must keep its
// video hardware in `video_hardware` (Machine(&video_hardware)). The lock
// is held until the process ends or machine_unlock. A closed standard file
// is first opened on /dev/null, read-only, so that no file of the machine
// takes its place and a write to it fails. `on_long_wait` is called once
// when another run has held the machine for a second (machine_lock).
bool machine_attach(Machine* m, MachineHost* host, bool state_too,
                    std::string* error,
                    const std::function<void()>& on_long_wait = {});

// The rest of machine_attach, for a caller that found `host->directory`
// and took its lock itself.
bool machine_attach_locked(Machine* m, MachineHost* host, bool state_too,
                           std::string* error);

// The machine as it is switched on: hardware and DOS state at their
// defaults, and text mode 3 set as the BIOS sets it. A machine directory
// without a state file starts so.
void power_on(Machine* m);

// The start rules of every run: C: is the run's host directory when it is
// not mounted, at its root; drives that are not mounted have no current
// directory; a current drive that has gone becomes C:.
void apply_start_rules(Machine* m);

// The command tail as DOS's command interpreter passes it: the arguments
// joined by single blanks behind one leading blank (nothing when there are
// none), cut at kCommandTailLimit characters; length at 80h, text from
// 81h, then a CR.
constexpr int kCommandTailLimit = 126;  // 81h to FFh, less the CR
void build_command_tail(uint8_t prefix[256], int count, char** args);

// What a program's entry says when the program ends with an error: one
// line (without its end) that dos_terminate writes on standard error after
// the program's own output, or nothing when `note` gives an empty text.
void set_error_note(std::string (*note)());
std::string error_note();

// What a program's entry tells a user at a terminal of a run that did
// something else than its command line may seem to ask (a drive prefix
// the program passed over), whatever the run's exit code: one line that
// dos_terminate writes on standard error after the error note, only when
// standard error is a terminal; nothing when `note` gives an empty text.
void set_terminal_note(std::string (*note)());
std::string terminal_note();

// Called as the program begins each wait for a key that it takes out of
// the buffer, before the key is looked for: every error report waits so,
// and the entry keeps the numbers shown for its note.
void set_key_wait_watch(void (*watch)());
void key_wait_watch();

// The name this process gives in its host messages ("viewpict: ...").
const std::string& host_program_name();
void set_host_program_name(const char* argv0);

// The memory model: DOS, its buffers and the command interpreter occupy the
// lowest 48 KB (3,072 paragraphs), and a memory control block of one
// paragraph heads the program's block, so the block can grow to at most
// memory_kb × 64 − 3,073 paragraphs (0 when the memory setting is smaller).
uint16_t largest_program_block(const Settings& settings);

#endif  // PLATFORM_HOST_RUN_PROGRAM_ENTRY_H_
