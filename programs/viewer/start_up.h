// The frame of one viewer run: start-up checks and records, the command
// line (help request, the WAIT option, the image name), the optional key
// wait, and the exit through the restore of drive, directory and screen.
// Its variables (exit_code, key_wait, the start drive and directory, the
// drive numbers) and command_tail are in viewer_data.h.
#ifndef PROGRAMS_VIEWER_START_UP_H_
#define PROGRAMS_VIEWER_START_UP_H_

#include <stdint.h>

namespace viewpict {

// The process entry: runs the whole program and ends the process through
// DOS with exit_code. Never returns.
[[noreturn]] void viewer_main();

// Puts the viewer's record and the display library's back to their load
// values, with the library's switches set for this program; the first
// step of viewer_main, so that it can run again in one process.
void reset_program();

// Saves the screen state, tests the DOS version and shrinks the memory
// block (errors 32765 and 32767, reported), records the start drive, the
// drive count and the start directory, and copies the command tail.
// False when start-up failed.
bool viewer_start_up();

// Shows the help page, or has the image named on the line loaded and
// drawn, then waits for a key when key_wait is 'y'.
void parse_viewer_command_line();

// Makes start_drive current and changes back to start_directory on it.
void restore_drive_and_directory();

// Positions are indexes into command_tail.
// The first position at or after `position` that is no blank and no tab.
uint16_t skip_blanks(uint16_t position);
// Whether the word WAIT, in any case, and a blank or tab stand at
// `position`.
bool wait_word_at(uint16_t position);
// The position after one word and the blanks and tabs that follow it; a
// word ends before '\', ';' or a control character, or after '='.
uint16_t skip_word(uint16_t position);

}  // namespace viewpict

#endif  // PROGRAMS_VIEWER_START_UP_H_
