// Entry stub of both DOS executables. DOS starts a .COM and an .EXE alike with
// ES = DS = the PSP; the stub puts the one 64 KB program segment in DS, ES and
// SS, clears the BSS and calls dos_start(psp) with a 32-bit call, as the code
// g++ -m16 emits expects.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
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

    .section .note.GNU-stack, "", @progbits
