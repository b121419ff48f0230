/* Layout of a .COM program: one 64-KB segment that begins with the 256-byte
   program prefix, the code loaded at 100h, then read-only and initialised
   data, the zero-initialised data and the stack. The program's memory
   block needs `__image_paragraphs` paragraphs from the prefix on. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 2048;

SECTIONS
{
  . = 0x100;
  .text : { *(.start) *(.text .text.*) }
  .data : { *(.rodata .rodata.*) *(.data .data.*) }
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
    . = ALIGN(4);
    . += STACK_SIZE;
    __stack_top = .;
  }
  __image_paragraphs = (__stack_top + 15) / 16;
  ASSERT(__stack_top <= 0xFFFE, "the program does not fit one 64-KB segment")
  /* Nothing runs before dos_main, so there may be no static constructors. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run")
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
