// The viewer's record of program-wide variables and its two buffers.
#include "programs/viewer/viewer_data.h"

namespace viewpict {

constinit ViewerData state;
uint8_t command_tail[command_tail_size];
uint8_t image_buffer[image_buffer_size];

}  // namespace viewpict
