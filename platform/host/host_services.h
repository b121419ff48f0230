// The host-side entry points of the platform services that are not part of
// the programs' seam: what the process entry calls at the end of a run, and
// the key mapping that `pcsim type` shares with the keyboard.
#ifndef PLATFORM_HOST_HOST_SERVICES_H_
#define PLATFORM_HOST_HOST_SERVICES_H_

#include <stdint.h>

#include <string>

// Ends the console's pending line: what is left of it is written to the
// console sink (or standard output) followed by a new line. Harmless when
// nothing is pending.
void console_flush();

// The end of a run's prints, in two steps, so that a run can save and
// unlock its machine between them: printers_end_output writes every
// printer's buffered bytes and closes the routes (each wait bounded by the
// printer time-out); printers_finish then waits for the print commands to
// end. False, with a one-line `message`, when a printer's output could not
// be delivered completely (during the run or now) or its command failed.
void printers_end_output();
bool printers_finish(std::string* message);
// Both steps at once.
bool printers_flush(std::string* message);

// Closes the files the program opened; DOS does this when a process ends.
void dos_files_close_all();

// The BIOS key word (scan code high, character low) for one byte of key
// input: Enter (CR, and LF as a terminal's Enter gives) is 1C0Dh, Esc 011Bh,
// letters, digits and punctuation carry the scan code of their key on a US
// keyboard; bytes with no key of their own get scan code 0.
uint16_t key_word_for_byte(uint8_t byte);

#endif  // PLATFORM_HOST_HOST_SERVICES_H_
