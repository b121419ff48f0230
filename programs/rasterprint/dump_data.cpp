// GRAFDUMP's record of program-wide variables and its buffers.
#include "programs/rasterprint/dump_data.h"

namespace grafdump {

uint8_t command_tail[command_tail_capacity];
uint8_t row_transfer[row_header_size + row_buffer_size];
uint8_t window_dots[window_dots_size];
uint8_t plane_bytes[3][plane_bytes_size];
uint8_t pixel_dots[256];
constinit DumpData state;

}  // namespace grafdump
