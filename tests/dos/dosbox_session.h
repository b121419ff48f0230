// A DOSBox session for the cross-checks: a host directory mounted as drive
// C:, a list of batch commands run there with the echo off, and the end of
// the session. DOSBox runs headless (SDL's dummy video and audio drivers)
// with a configuration of its own and a home directory of its own, so the
// user's settings neither matter nor change.
#ifndef TESTS_DOS_DOSBOX_SESSION_H_
#define TESTS_DOS_DOSBOX_SESSION_H_

#include <stdint.h>

#include <string>
#include <vector>

// The path of the dosbox program, or empty when it was not found.
std::string dosbox_program();

// Copies the DOS programs and tools into `directory`.
void copy_dos_programs(const std::string& directory);

// Runs `commands` in DOSBox with `drive_c` as C:, its root the current
// directory. False when DOSBox failed, stopped before the last command or
// did not finish within a generous limit (a program that waits for a key
// that never comes); `log` then holds what it wrote.
bool run_dosbox(const std::string& drive_c,
                const std::vector<std::string>& commands, std::string* log);

// Batch lines that run `command` and write its return code, 0 or 1, as
// the first character of the file `result_file`.
std::vector<std::string> command_with_return_code(
    const std::string& command, const std::string& result_file);

// The return code that command_with_return_code wrote, or -1 when the file
// is missing.
int read_return_code(const std::string& path);

// Pixel values of a graphics mode from a VIDSAVE file, row by row; empty
// when the file is short or its mode is no graphics mode.
std::vector<uint8_t> saved_screen_pixels(const std::string& path, int* width,
                                         int* height);

#endif  // TESTS_DOS_DOSBOX_SESSION_H_
