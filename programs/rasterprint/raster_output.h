// The print itself: every screen row of the normalised window becomes one
// or more printer raster rows and every column one or more dots, as the two
// axis scales say; each printer row goes to the printer as the PCL transfer
// command ESC "*b", the byte count in decimal, "W" and the data bytes.
// Nothing else is sent: starting and ending raster graphics is the user's.
// The row being filled (row_buffer, row_position, dot_mask, current_row,
// current_column) is in dump_data.h.
#ifndef PROGRAMS_RASTERPRINT_RASTER_OUTPUT_H_
#define PROGRAMS_RASTERPRINT_RASTER_OUTPUT_H_

#include <stdint.h>

namespace grafdump {

// The row closes once this many whole bytes are filled; the column in hand
// still gets all its copies, so a row takes up to row_buffer_size bytes.
constexpr uint16_t row_dot_limit = 369;

// Prints every row of the window. Stops at the first byte the printer
// fails to take, with error 4004 reported.
void print_screen();

// Sends one printer row of current_row, built from the screen unless
// row_ready says row_buffer holds it already.
void print_raster_row();

// Fills row_buffer with the printer row of current_row, column by column
// from x_low, leaving row_position, dot_mask and current_column where the
// row closed.
void fill_row_dots();

// Sends `count` bytes to printer printer_number. On a status with the
// time-out or I/O-error bit it stops, stores 4004 in error_code and
// reports it.
void send_to_printer(const uint8_t* bytes, uint16_t count);

}  // namespace grafdump

#endif  // PROGRAMS_RASTERPRINT_RASTER_OUTPUT_H_
