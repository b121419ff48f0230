// GRAFDUMP's program-wide variables. Everything whose value at the start
// of a run matters is in one record, so that one assignment at the start
// of dump_main puts it back to its load values and the program can run
// again in the same process; the buffers beside it are filled before they
// are read, and nothing of a run before shows through them. The load
// values are constant initialisers: nothing runs before the entry.
#ifndef PROGRAMS_RASTERPRINT_DUMP_DATA_H_
#define PROGRAMS_RASTERPRINT_DUMP_DATA_H_

#include <stdint.h>

#include "programs/rasterprint/dump_options.h"

namespace grafdump {

// The command tail as DOS passed it (at most 127 characters), its carriage
// return, and one more carriage return.
constexpr uint16_t command_tail_capacity = 129;
// The widest printer row (983 dots per column, the last starting at dot
// 2949) needs 492 bytes.
constexpr uint16_t row_buffer_size = 492;

// The dots of one window row (pixel_sampling.h): the widest mode's 640
// columns, one bit each, and a zero byte after them.
constexpr uint16_t window_dots_size = 81;

// A row's transfer command before its data: ESC "*b", up to three digits
// and "W".
constexpr uint16_t row_header_size = 7;

extern uint8_t command_tail[command_tail_capacity];
// A printer row as it goes to the printer: room for its transfer command,
// which ends right before the data, so that command and data go out as one
// block; the data bytes, leftmost dot in bit 7, are row_buffer.
extern uint8_t row_transfer[row_header_size + row_buffer_size];
constexpr uint8_t* row_buffer = row_transfer + row_header_size;
extern uint8_t window_dots[window_dots_size];  // leftmost dot in bit 7
// Video bytes of a window row: in a planar mode planes 0 to 2 of it (plane
// 3's go straight where the dots go), the widest planar row each; in a
// packed mode a block of the row at a time, in the first.
constexpr uint16_t plane_bytes_size = 80;
extern uint8_t plane_bytes[3][plane_bytes_size];
extern uint8_t pixel_dots[256];  // a video byte's dots (pixel_sampling.h)

struct DumpData {
  uint8_t exit_code = 0;  // 1 after any failure; handed to DOS at exit

  // The options (dump_options.h): the settings, and the one scan position
  // that walks the command tail forward.
  DumpSettings dump_settings = kLoadSettings;
  const uint8_t* scan_position = command_tail;

  // The printer row being filled (raster_output.h).
  uint16_t row_position = 0;  // byte receiving the next dot
  uint8_t dot_mask = 0x80;    // bit receiving the next dot
  int16_t current_row = 0;
  int16_t current_column = 0;
  uint8_t row_ready = 'n';  // 'y' once row_buffer holds current_row's row
  // The transfer command before row_buffer: its length, and the byte count
  // it names (0 while none is made).
  uint8_t row_header_length = 0;
  uint16_t row_header_count = 0;
};

extern constinit DumpData state;

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_DUMP_DATA_H_
