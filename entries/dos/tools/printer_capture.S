// LPTCAP: a resident catcher of the BIOS printer service for the DOSBox
// cross-checks. The first run takes over interrupt 17h and stays
// resident; from then on every character printed on printer 0, 1 or 2 is
// kept and appended to PRINTER1.CAP, PRINTER2.CAP or PRINTER3.CAP (not
// LPTn, which DOS takes for its printer devices) in the directory that
// was current when it was installed, and every status asked for is
// "selected, not busy". Characters are kept in a buffer that is written
// out when it is full, when another printer is used, and when LPTCAP is
// run again, so the last run of a session makes the files complete.
// Calls with printer numbers above 2 and functions other than 0 to 2 go to
// the previous handler.

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        jmp     install

// Private function of the catcher: AH = FLUSH_FUNCTION and BX = MAGIC
// write the buffer out. A later run knows an
// installed catcher by the signature just before its handler, not by a
// call, since a BIOS may not survive an unknown function.
        .set    FLUSH_FUNCTION, 0xF0
        .set    MAGIC, 0x4C50
        .set    BUFFER_SIZE, 4096
        .set    STATUS_READY, 0x90

previous_handler:
        .long   0
buffered_count:
        .word   0
buffered_printer:
        .byte   0
digit_position:
        .word   0
capture_path:
        .space  96
buffer:
        .space  BUFFER_SIZE
signature:
        .ascii  "LPTCAP"
        .set    signature_length, . - signature

handler:
        cmpb    $FLUSH_FUNCTION, %ah
        je      flush_request
        cmpw    $2, %dx
        ja      chain
        cmpb    $2, %ah
        ja      chain
        cmpb    $0, %ah
        jne     ready
        pushw   %ds
        pushw   %bx
        pushw   %cs
        popw    %ds
        movw    buffered_count, %bx
        testw   %bx, %bx
        jz      1f
        cmpb    buffered_printer, %dl
        je      1f
        call    flush
        xorw    %bx, %bx
1:      movb    %dl, buffered_printer
        movb    %al, buffer(%bx)
        incw    %bx
        movw    %bx, buffered_count
        cmpw    $BUFFER_SIZE, %bx
        jb      2f
        call    flush
2:      popw    %bx
        popw    %ds
ready:
        movb    $STATUS_READY, %ah
        iret

flush_request:
        cmpw    $MAGIC, %bx
        jne     chain
        pushw   %ds
        pushw   %cs
        popw    %ds
        call    flush
        popw    %ds
        iret

chain:
        ljmp    *%cs:previous_handler

// Appends the buffer to its printer's file and empties it. DS is this
// program's segment; every register but the flags is kept.
flush:
        pushaw
        movw    buffered_count, %cx
        jcxz    3f
        movb    buffered_printer, %al
        addb    $'1', %al
        movw    digit_position, %bx
        movb    %al, (%bx)
        movw    $0x3D01, %ax
        movw    $capture_path, %dx
        int     $0x21
        jnc     4f
        movw    $0x3C00, %ax
        xorw    %cx, %cx
        int     $0x21
        jc      5f
4:      movw    %ax, %bx
        movw    $0x4202, %ax
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        movb    $0x40, %ah
        movw    buffered_count, %cx
        movw    $buffer, %dx
        int     $0x21
        movb    $0x3E, %ah
        int     $0x21
5:      movw    $0, buffered_count
3:      popaw
        ret

resident_end:

// Not kept resident: flushing an installed catcher, or installing.
install:
        movw    $0x3517, %ax
        int     $0x21
        leaw    -signature_length(%bx), %di
        movw    $signature, %si
        movw    $signature_length, %cx
        cld
        repe cmpsb
        pushw   %cs
        popw    %es
        jne     6f
        movb    $FLUSH_FUNCTION, %ah
        movw    $MAGIC, %bx
        int     $0x17
        movw    $0x4C00, %ax
        int     $0x21

6:      movb    $0x19, %ah
        int     $0x21
        addb    $'A', %al
        movw    $capture_path, %di
        movb    %al, (%di)
        movb    $':', 1(%di)
        movb    $'\\', 2(%di)
        leaw    3(%di), %si
        movb    $0x47, %ah
        xorb    %dl, %dl
        int     $0x21
        movw    %si, %di
        cmpb    $0, (%di)
        je      8f
7:      incw    %di
        cmpb    $0, (%di)
        jne     7b
        movb    $'\\', (%di)
        incw    %di
8:      movw    $file_name, %si
        leaw    7(%di), %ax
        movw    %ax, digit_position
        movw    $file_name_length, %cx
        rep movsb

        movw    $0x3517, %ax
        int     $0x21
        movw    %bx, previous_handler
        movw    %es, previous_handler + 2
        movw    $0x2517, %ax
        movw    $handler, %dx
        int     $0x21

        movw    $(resident_end + 15), %dx
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21

file_name:
        .asciz  "PRINTER1.CAP"
        .set    file_name_length, . - file_name
