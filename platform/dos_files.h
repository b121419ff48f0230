// DOS drives, directories and files: what the viewer needs to find and read
// an image. Drive numbers follow each service's own DOS convention.
#ifndef PLATFORM_DOS_FILES_H_
#define PLATFORM_DOS_FILES_H_

#include <stdint.h>

// Get current drive (21h/19h): 0 = A.
uint8_t dos_get_current_drive();

// Select drive (21h/0Eh), 0 = A: makes it current when it exists, and
// answers the number of logical drives either way.
uint8_t dos_select_drive(uint8_t drive);

// Get current directory (21h/47h) of `drive` (0 = default, 1 = A) into a
// 64-byte buffer, zero-terminated, without drive and leading '\'; empty at
// the root. False for an invalid drive.
bool dos_get_current_directory(uint8_t drive, char* buffer);

// Change directory (21h/3Bh) to a zero-terminated path, which may name a
// drive. False when DOS refuses.
bool dos_change_directory(const char* path);

// Open file (21h/3Dh) with the access code in `access` (0 = read only).
// On success stores the handle and answers true.
bool dos_open_file(const char* path, uint8_t access, uint16_t* handle);

// Read file (21h/3Fh): up to `count` bytes into `buffer`. On success stores
// the number of bytes read (0 at the end of the file) and answers true.
bool dos_read_file(uint16_t handle, void* buffer, uint16_t count,
                   uint16_t* bytes_read);

#endif  // PLATFORM_DOS_FILES_H_
