; The platform layer's machine access on a real PC: ports, the interrupt
; flag, memory by segment and offset. Arguments arrive as the translated code
; passes them (r12 = DX, r13 = CX, r14 = msp_r14); results go back in DX.
; ES is free for these routines: the translated code never uses it.
section .text

; u8 port_read(u16 port)
_Z9port_readt:
    in      al, dx
    mov     dl, al
    mov     dh, 0
    ret

; void port_write(u16 port, u8 value)
_Z10port_writeth:
    mov     al, cl
    out     dx, al
    ret

_Z18disable_interruptsv:
    cli
    ret

_Z17enable_interruptsv:
    sti
    ret

; u8 peek_byte(u16 segment, u16 offset)
_Z9peek_bytett:
    mov     es, dx
    mov     bx, cx
    mov     dl, [es:bx]
    mov     dh, 0
    ret

; void poke_byte(u16 segment, u16 offset, u8 value)
_Z9poke_bytetth:
    mov     es, dx
    mov     bx, cx
    mov     al, [msp_r14]
    mov     [es:bx], al
    ret

; void poke_word(u16 segment, u16 offset, u16 value)
_Z9poke_wordttt:
    mov     es, dx
    mov     bx, cx
    mov     ax, [msp_r14]
    mov     [es:bx], ax
    ret
