// call_interrupt(u8 number, const RegisterSet *in, RegisterSet *out)
//
// The interrupt number is a run-time value, so the routine patches the
// immediate byte of its own INT instruction (CS = DS, the code is writable)
// and jumps once to drop the stale prefetched bytes. The programs never run
// two calls at once, so one patched instruction is enough.
//
// RegisterSet: ax 0, bx 2, cx 4, dx 6, si 8, di 10, carry 12, flags 14.
    .code16
    .text
    // The C++ name of call_interrupt(u8, const RegisterSet *, RegisterSet *).
    .globl _Z14call_interrupthPK11RegisterSetPS_
_Z14call_interrupthPK11RegisterSetPS_:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    push    %ds
    push    %es
    // 20 bytes saved above the 4-byte return address.
    movb    24(%esp), %al
    movb    %al, interrupt_number
    jmp     1f
1:
    movl    28(%esp), %esi          // in
    mov     0(%si), %ax
    mov     2(%si), %bx
    mov     4(%si), %cx
    mov     6(%si), %dx
    mov     10(%si), %di
    mov     8(%si), %si
    clc                             // a service that ignores the call leaves carry clear
    .byte   0xCD                    // INT imm8
interrupt_number:
    .byte   0x00
    // The service may change DS and ES; SS and SP are ours again.
    pushf
    push    %si
    push    %ax
    mov     %cs, %ax
    mov     %ax, %ds
    movl    38(%esp), %ebp          // out: 32 + 6 bytes pushed since
    pop     %ax
    mov     %ax, 0(%bp)
    mov     %bx, 2(%bp)
    mov     %cx, 4(%bp)
    mov     %dx, 6(%bp)
    pop     %ax
    mov     %ax, 8(%bp)
    mov     %di, 10(%bp)
    pop     %ax
    mov     %ax, 14(%bp)
    and     $1, %ax
    mov     %ax, 12(%bp)
    pop     %es
    pop     %ds
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    cld
    retl

    .section .note.GNU-stack, "", @progbits
