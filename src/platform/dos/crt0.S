// Entry stub of both DOS executables. DOS starts a .COM and an .EXE alike with
// ES = DS = the PSP; the stub puts the one 64 KB program segment in DS, ES and
// SS, clears the BSS and calls dos_start(psp) with a 32-bit call, as the code
// g++ -m16 emits expects.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    // The code g++ -m16 emits needs a 386. Until the check has passed only
    // 8086 instructions may run: FLAGS bits 12-15 always read back set on an
    // 8086 or 80186, and always clear on a 286 in real mode; a 386 keeps
    // IOPL and NT (bits 12-14) as written.
    pushfw                          // the flags as DOS gave them
    pushfw
    pop     %ax
    and     $0x0FFF, %ax
    push    %ax
    popfw
    pushfw
    pop     %ax
    and     $0xF000, %ax
    cmp     $0xF000, %ax
    je      cpu_too_old             // 8086 or 80186
    pushfw
    pop     %ax
    or      $0x7000, %ax
    push    %ax
    popfw
    pushfw
    pop     %ax
    test    $0x7000, %ax
    jz      cpu_too_old             // 286
    popfw

    mov     %es, %bx                // PSP segment
    mov     %cs, %ax
    // The whole 64 KB segment must be ours: PSP:0002 is the first segment
    // after the memory DOS gave the program.
    mov     %es:2, %dx
    sub     %ax, %dx
    cmp     $0x1000, %dx
    jb      no_memory
    cli
    mov     %ax, %ss
    movl    $0xFFFC, %esp           // high word 0: the code addresses with ESP
    sti
    mov     %ax, %ds
    mov     %ax, %es
    cld
    mov     $__bss_start, %di
    mov     $__bss_end, %cx
    sub     %di, %cx
    xor     %al, %al
    rep stosb
    movzwl  %bx, %ebx
    pushl   %ebx
    calll   dos_start               // does not return

no_memory:
    mov     %ax, %ds
    mov     $memory_message, %dx
    mov     $0x09, %ah
    int     $0x21
    mov     $0x4C01, %ax
    int     $0x21

memory_message:
    .ascii  "Not enough memory\r\n$"

// On standard error (INT 21h AH=40h, handle 2), 8086 instructions only. The
// one .COM program (CS = the PSP's segment, which DOS passes in ES) is
// monochart; the .EXE is tavir.
cpu_too_old:
    popfw
    push    %cs
    pop     %ds
    mov     $tavir_cpu_message, %dx
    mov     $tavir_cpu_message_end - tavir_cpu_message, %cx
    mov     %cs, %ax
    mov     %es, %bx
    cmp     %ax, %bx
    jne     write_cpu_message
    mov     $monochart_cpu_message, %dx
    mov     $monochart_cpu_message_end - monochart_cpu_message, %cx
write_cpu_message:
    mov     $2, %bx
    mov     $0x40, %ah
    int     $0x21
    mov     $0x4C01, %ax
    int     $0x21

tavir_cpu_message:
    .ascii  "tavir needs an 80386 or later\r\n"
tavir_cpu_message_end:
monochart_cpu_message:
    .ascii  "monochart needs an 80386 or later\r\n"
monochart_cpu_message_end:

    .section .note.GNU-stack, "", @progbits
