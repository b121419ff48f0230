// Start-up code of the DOS programs. DOS enters with DS and ES at the
// program prefix; the linker script has put SS (and, in a .COM, also CS
// and DS) at the program's data. The compiled code addresses all data
// through DS, ES and SS alike and uses 32-bit registers, so this makes the
// three segment registers equal, sets a zero-extended stack pointer at the
// top of the program's own stack, clears the zero-initialised data, keeps
// a copy of the program prefix within the data, and calls dos_main, which
// never returns.

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        cli
        movw    %ds, %bx                // the program prefix's segment
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movl    $__stack_top, %esp
        sti
        cld

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        movw    %bx, dos_prefix_segment
        pushw   %ds
        movw    %bx, %ds
        xorw    %si, %si
        movw    $dos_prefix_copy, %di
        movw    $256, %cx
        rep movsb
        popw    %ds

        xorl    %eax, %eax
        movl    %eax, %ebx
        movl    %eax, %ecx
        movl    %eax, %edx
        movl    %eax, %esi
        movl    %eax, %edi
        movl    %eax, %ebp
        calll   dos_main
