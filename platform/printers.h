// The BIOS printer service (interrupt 17h).
#ifndef PLATFORM_PRINTERS_H_
#define PLATFORM_PRINTERS_H_

#include <stdint.h>

// Status bits of a printer, as the BIOS answers them.
enum : uint8_t {
  kPrinterTimeOut = 0x01,
  kPrinterIoError = 0x08,
  kPrinterSelected = 0x10,
  kPrinterOutOfPaper = 0x20,
  kPrinterAcknowledge = 0x40,
  kPrinterNotBusy = 0x80,
};

// 00h: print one character on printer 0, 1 or 2; answers the status.
uint8_t bios_print_character(uint8_t printer, uint8_t character);

// Prints `count` characters in order as bios_print_character would, and
// stops after the first whose status has the time-out or I/O-error bit;
// answers that status, or the last character's (kPrinterNotBusy |
// kPrinterSelected for none). On the virtual PC the characters go to the
// port's buffer as one block.
uint8_t bios_print_characters(uint8_t printer, const uint8_t* characters,
                              uint16_t count);

#endif  // PLATFORM_PRINTERS_H_
