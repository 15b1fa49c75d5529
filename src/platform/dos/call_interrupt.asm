; call_interrupt(u8 number, const RegisterSet *in, RegisterSet *out)
; number in DL, in in CX, out in msp_r14.
;
; The interrupt number is a run-time value, so the routine patches the
; immediate byte of its own INT instruction (CS = DS, the code is writable)
; and jumps once to drop the stale prefetched bytes. The programs never run
; two calls at once, so one patched instruction is enough. Every register of
; the translated code is given back as it was.
;
; RegisterSet: ax 0, bx 2, cx 4, dx 6, si 8, di 10, carry 12, flags 14.
section .text
_Z14call_interrupthPK11RegisterSetPS_:
    push    dx
    push    cx
    push    si
    push    di
    push    bp
    mov     [.number], dl
    jmp     short .loaded
.loaded:
    mov     bx, cx
    mov     ax, [bx]
    mov     cx, [bx+4]
    mov     dx, [bx+6]
    mov     si, [bx+8]
    mov     di, [bx+10]
    mov     bx, [bx+2]
    clc                             ; a service that ignores the call leaves carry clear
    db      0xCD                    ; INT imm8
.number:
    db      0
    ; The service may change DS and ES; SS and SP are ours again.
    pushf
    push    bx
    push    ax
    mov     ax, cs
    mov     ds, ax
    mov     es, ax
    mov     bx, [msp_r14]
    pop     ax
    mov     [bx], ax
    pop     ax
    mov     [bx+2], ax
    mov     [bx+4], cx
    mov     [bx+6], dx
    mov     [bx+8], si
    mov     [bx+10], di
    pop     ax
    mov     [bx+14], ax
    and     ax, 1
    mov     [bx+12], ax
    cld
    pop     bp
    pop     di
    pop     si
    pop     cx
    pop     dx
    ret
