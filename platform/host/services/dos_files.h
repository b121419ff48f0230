// The host side of the DOS file service: what the end of a process closes.
#ifndef PLATFORM_HOST_SERVICES_DOS_FILES_H_
#define PLATFORM_HOST_SERVICES_DOS_FILES_H_

// Closes the files the program opened; DOS does this when a process ends.
void dos_files_close_all();

#endif  // PLATFORM_HOST_SERVICES_DOS_FILES_H_
