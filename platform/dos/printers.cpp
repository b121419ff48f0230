// The BIOS printer service on a PC, through interrupt 17h.
#include "platform/printers.h"

#include <stdint.h>

uint8_t bios_print_character(uint8_t printer, uint8_t character) {
  // AH 00h is the print request, so 41h goes in as AX 0041h.
  uint16_t ax = character;
  asm volatile("int $0x17" : "+a"(ax) : "d"(uint16_t{printer}) : "cc");
  return static_cast<uint8_t>(ax >> 8);
}

uint8_t bios_print_characters(uint8_t printer, const uint8_t* characters,
                              uint16_t count) {
  // This is the answer when `count` is 0; the printer is not asked.
  uint8_t status = kPrinterNotBusy | kPrinterSelected;
  for (uint16_t i = 0; i < count; ++i) {
    status = bios_print_character(printer, characters[i]);
    // The status does not tell how many characters went out.
    if (status & (kPrinterTimeOut | kPrinterIoError)) break;
  }
  return status;
}
