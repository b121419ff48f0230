// The viewer's limits that the tools and tests around it need to know: the
// largest file it shows is its image buffer. Freestanding constants only,
// so that pcsim may include it (with pcx_layout.h, the viewer's only
// headers it includes).
#ifndef PROGRAMS_VIEWER_VIEWER_LIMITS_H_
#define PROGRAMS_VIEWER_VIEWER_LIMITS_H_

#include <stdint.h>

namespace viewpict {

constexpr uint16_t image_buffer_size = 55815;

}  // namespace viewpict

#endif  // PROGRAMS_VIEWER_VIEWER_LIMITS_H_
