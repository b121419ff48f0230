// What the viewer's entry tells a user at a terminal of a drive prefix
// past the last drive, which the viewer passes over as designed.
#ifndef ENTRIES_HOST_DRIVE_NOTE_H_
#define ENTRIES_HOST_DRIVE_NOTE_H_

#include <string>

// For set_terminal_note (program_entry.h): "F: is not among the drives A:
// to E:, so the viewer opened C:\SUNSET.PCX instead" when the image name's
// drive prefix was passed over; empty otherwise.
std::string viewer_terminal_note();

#endif  // ENTRIES_HOST_DRIVE_NOTE_H_
