// The BIOS video service on a PC, through interrupt 10h. Some BIOSes change
// BP in these calls, so every call keeps it.
#include "platform/bios_video.h"

#include <stdint.h>

// AH 00h selects the service, so the zero-extended mode is the whole of AX: mode 3 goes in as
// 0003h. BP is pushed by hand, and since every operand sits in a register, the push moves no
// operand's address.
void bios_set_video_mode(uint8_t mode) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(uint16_t{mode})
               : "bx", "cx", "dx", "si", "di", "cc", "memory");
}

void bios_set_cursor_shape(uint16_t shape) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(uint16_t{0x0100}), "c"(shape)
               : "bx", "dx", "cc");
}

// BH takes the page, hence the shift: page 2 goes in as BX 0200h. The position already has row and
// column where DH and DL need them.
void bios_set_cursor_position(uint8_t page, uint16_t position) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(uint16_t{0x0200}), "b"(uint16_t(page << 8)), "d"(position)
               : "cx", "cc");
}

// Both results are stored on every call, so neither pointer may be null.
void bios_read_cursor(uint8_t page, uint16_t* position, uint16_t* shape) {
  uint16_t dx, cx;
  uint16_t ax = 0x0300;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "=d"(dx), "=c"(cx)
               : "b"(uint16_t(page << 8))
               : "cc");
  *position = dx;
  *shape = cx;
}

void bios_select_display_page(uint8_t page) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(uint16_t(0x0500 | page))
               : "bx", "cx", "dx", "cc");
}

// The attribute goes in BH, so 07h becomes BX 0700h.
void bios_scroll_window_up(uint8_t lines, uint8_t attribute,
                           uint16_t upper_left, uint16_t lower_right) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               :
               : "a"(uint16_t(0x0600 | lines)), "b"(uint16_t(attribute << 8)),
                 "c"(upper_left), "d"(lower_right)
               : "si", "di", "cc", "memory");
}

void bios_get_video_mode(uint8_t* mode, uint8_t* columns, uint8_t* page) {
  uint16_t ax = 0x0F00;
  uint16_t bx;
  // AX brings two answers, columns in AH and mode in AL: 5003h is 80 columns in mode 3. The page
  // comes in BH.
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "=b"(bx)
               :
               : "cx", "dx", "cc");
  *mode = static_cast<uint8_t>(ax);
  *columns = static_cast<uint8_t>(ax >> 8);
  *page = static_cast<uint8_t>(bx >> 8);
}
