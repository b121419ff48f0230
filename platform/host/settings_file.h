// The settings file of a machine directory: the user's choices as small
// "key = value" lines (dos-version, memory, mount X, lpt1..lpt3), with
// '#' comments and blank lines, so that a user can read and edit it.
#ifndef PLATFORM_HOST_SETTINGS_FILE_H_
#define PLATFORM_HOST_SETTINGS_FILE_H_

#include <stdint.h>

#include <string>

#include "platform/host/machine.h"

// The settings as the settings file holds them, and back. Parsing fails on
// any line it does not understand (`error` then says which line) and on a
// text over 64 KB; `settings` is then left as it was.
std::string format_settings(const Settings& settings);
bool parse_settings(const std::string& text, Settings* settings,
                    std::string* error);

// The values of the dos-version ("X.Y": 3.30, and 3.3 also meaning 3.30)
// and memory (16 to 640 KB) settings.
bool parse_dos_version(const std::string& text, uint8_t* major,
                       uint8_t* minor);
bool parse_memory_kb(const std::string& text, uint16_t* kb);

#endif  // PLATFORM_HOST_SETTINGS_FILE_H_
