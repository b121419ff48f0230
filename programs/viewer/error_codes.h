// The error numbers of the viewer. The two of the image name are silent:
// they are stored in error_code but not reported. The start-up failures
// are the display library's (display/error_codes.h).
#ifndef PROGRAMS_VIEWER_ERROR_CODES_H_
#define PROGRAMS_VIEWER_ERROR_CODES_H_

#include <stdint.h>

namespace viewpict {

constexpr uint16_t kImageNotOpened = 11;     // DOS cannot open the file
constexpr uint16_t kDriveNotSelected = 500;  // the prefix's drive; silent
constexpr uint16_t kImageReadFailed = 885;   // the DOS read failed
constexpr uint16_t kImageEmpty = 892;
constexpr uint16_t kImageTooLong = 896;       // longer than image_buffer
constexpr uint16_t kDirectoryRefused = 3609;  // the directory part; silent

}  // namespace viewpict

#endif  // PROGRAMS_VIEWER_ERROR_CODES_H_
