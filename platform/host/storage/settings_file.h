// The settings file of a machine directory: the user's choices as small
// "key = value" lines (dos-version, memory, mount X, lpt1..lpt3,
// printer-timeout, print-job-idle, paper), with
// '#' comments and blank lines, so that a user can read and edit it.
#ifndef PLATFORM_HOST_STORAGE_SETTINGS_FILE_H_
#define PLATFORM_HOST_STORAGE_SETTINGS_FILE_H_

#include <stdint.h>

#include <string>

#include "platform/host/machine/machine.h"

// The settings as a new settings file holds them, and back. Parsing fails
// on any line it does not understand (`error` then says which line), on a
// '#' that begins a word of a value (a comment must have a line of its
// own) and on a text over 64 KB; `settings` is then left as it was.
std::string format_settings(const Settings& settings);
bool parse_settings(const std::string& text, Settings* settings,
                    std::string* error);

// The settings text `text` (one that parses) changed to hold `settings`
// and nothing else changed: a setting with a new value gets it on its own
// line, in place; one back at its default (a drive unmounted, a printer on
// its default route) loses its line; one the text lacks is added at the
// end. Comments, blank lines, the order of lines and every line of an
// unchanged setting stay as the user wrote them.
std::string update_settings(const std::string& text, const Settings& settings);

// The values of the dos-version ("X.Y": 3.30, and 3.3 also meaning 3.30),
// memory (16 to 640 KB) and printer-timeout settings.
bool parse_dos_version(const std::string& text, uint8_t* major,
                       uint8_t* minor);
bool parse_memory_kb(const std::string& text, uint16_t* kb);
// The printer time-out in whole seconds, 1 to 3600.
bool parse_printer_timeout(const std::string& text, uint16_t* seconds);
// The paper setting: letter or a4.
bool parse_paper(const std::string& text);

#endif  // PLATFORM_HOST_STORAGE_SETTINGS_FILE_H_
