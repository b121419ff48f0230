// GRAFDUMP's record of program-wide variables and its two buffers.
#include "programs/rasterprint/dump_data.h"

namespace grafdump {

uint8_t command_tail[command_tail_capacity];
uint8_t row_buffer[row_buffer_size];
constinit DumpData state;

}  // namespace grafdump
