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

#endif  // PLATFORM_PRINTERS_H_
