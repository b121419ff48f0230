// What the programs' error numbers mean, said on the host: when a program
// ends with an error, its entry adds one line on standard error naming the
// number, what it means and what the program asked of DOS, e.g.
// "error 11: no file C:\MY_SUNSE.PCX (C: is /home/u/pics; names are 8.3,
// so MY_SUNSET_PICTURE became MY_SUNSE)". The programs' own output, on
// the screen and on standard output, stays as it is.
#ifndef ENTRIES_HOST_ERROR_NOTES_H_
#define ENTRIES_HOST_ERROR_NOTES_H_

#include <string>

// The note on the error the viewer, or GRAFDUMP, ended with (the display
// library's error_code), for set_error_note (program_entry.h); empty
// without an error.
std::string viewer_error_note();
std::string dump_error_note();

// Has the entry keep the error numbers a run shows (set_key_wait_watch),
// so that the note explains the first of several: 1616, then the 443 that
// followed from it.
void watch_shown_errors();

#endif  // ENTRIES_HOST_ERROR_NOTES_H_
