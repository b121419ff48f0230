/* Layout of an MZ program with one code segment and one data segment that
   also holds the stack: the compiled code reaches all data through DS, ES
   and SS alike, so data, zero-initialised data and stack share one 64-KB
   segment, while the code has a segment of its own. The data segment
   follows the code in the load image; the header needs no relocations,
   since the loader itself sets CS and SS from the load segment, and the
   start-up code copies SS into DS and ES. Both segments start at offset 0,
   so sections overlap in their addresses: link with --no-check-sections.
   The program's memory block needs `__image_paragraphs` paragraphs from
   the program prefix on. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 2048;

SECTIONS
{
  .header 0 : AT(0) {
    SHORT(0x5A4D)                        /* signature */
    SHORT(__file_size % 512)             /* bytes in the last page */
    SHORT((__file_size + 511) / 512)     /* pages in the file */
    SHORT(0)                             /* relocations */
    SHORT(__header_size / 16)            /* header paragraphs */
    SHORT(__extra_paragraphs)            /* least memory beyond the image */
    SHORT(0xFFFF)                        /* most memory beyond the image */
    SHORT(__code_paragraphs)             /* SS, relative to the load segment */
    SHORT(__stack_top)                   /* SP */
    SHORT(0)                             /* checksum */
    SHORT(_start)                        /* IP */
    SHORT(0)                             /* CS, relative to the load segment */
    SHORT(0x1C)                          /* relocation table */
    SHORT(0)                             /* overlay */
    . = ALIGN(16);
  }
  __header_size = SIZEOF(.header);

  .text 0 : AT(__header_size) {
    *(.start) *(.text .text.*)
    . = ALIGN(16);
  }
  __code_paragraphs = SIZEOF(.text) / 16;

  /* Offset 0 of the data segment holds no object, so that no object's
     address is a null pointer. */
  .data 0 : AT(__header_size + SIZEOF(.text)) {
    . = 16;
    *(.rodata .rodata.*) *(.data .data.*)
  }
  __file_size = __header_size + SIZEOF(.text) + SIZEOF(.data);

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
    . = ALIGN(4);
    . += STACK_SIZE;
    __stack_top = .;
  }
  __extra_paragraphs = (__stack_top - SIZEOF(.data) + 15) / 16;
  __image_paragraphs = 16 + __code_paragraphs + (__stack_top + 15) / 16;
  ASSERT(SIZEOF(.text) <= 0x10000, "the code does not fit one 64-KB segment")
  ASSERT(__stack_top <= 0xFFFE, "the data do not fit one 64-KB segment")
  /* Nothing runs before dos_main, so there may be no static constructors. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run")
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
