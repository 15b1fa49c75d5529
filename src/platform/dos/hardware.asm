; The platform layer's machine access on a real PC: ports, the interrupt
; flag, memory by segment and offset. Arguments arrive as the translated code
; passes them (r12 = DX, r13 = CX, r14 = msp_r14); results go back in DX.
; ES is free for these routines: the translated code never uses it.
;
; Each routine is also a macro of the same body: the translator puts the
; macro in place of a call (docs/dos.md), which saves the call and the return
; on the 8088 in the drawing loops that call these for every byte.
section .text

; u8 port_read(u16 port)
%macro PORT_READ 0
    in      al, dx
    mov     dl, al
    mov     dh, 0
%endmacro

; void port_write(u16 port, u8 value)
%macro PORT_WRITE 0
    mov     al, cl
    out     dx, al
%endmacro

; u8 peek_byte(u16 segment, u16 offset)
%macro PEEK_BYTE 0
    mov     es, dx
    mov     bx, cx
    mov     dl, [es:bx]
    mov     dh, 0
%endmacro

; void poke_byte(u16 segment, u16 offset, u8 value)
%macro POKE_BYTE 0
    mov     es, dx
    mov     bx, cx
    mov     al, [msp_r14]
    mov     [es:bx], al
%endmacro

; void poke_word(u16 segment, u16 offset, u16 value)
%macro POKE_WORD 0
    mov     es, dx
    mov     bx, cx
    mov     ax, [msp_r14]
    mov     [es:bx], ax
%endmacro

; Far data (far_data.h): a record of the paragraph from the load segment
; (PSP + 10h) and the length in bytes.
; u8 far_data_byte(const FarData &data, u16 offset)
%macro FAR_DATA_BYTE 0
    mov     bx, dx
    mov     ax, [bx]
    add     ax, [dos_psp_segment]
    add     ax, 0x10
    mov     es, ax
    mov     bx, cx
    mov     dl, [es:bx]
    mov     dh, 0
%endmacro

; u16 far_data_length(const FarData &data)
%macro FAR_DATA_LENGTH 0
    mov     bx, dx
    mov     dx, [bx+2]
%endmacro

_Z13far_data_byteRK7FarDatat:
    FAR_DATA_BYTE
    ret

_Z15far_data_lengthRK7FarData:
    FAR_DATA_LENGTH
    ret

_Z9port_readt:
    PORT_READ
    ret

_Z10port_writeth:
    PORT_WRITE
    ret

_Z18disable_interruptsv:
    cli
    ret

_Z17enable_interruptsv:
    sti
    ret

_Z9peek_bytett:
    PEEK_BYTE
    ret

_Z9poke_bytetth:
    POKE_BYTE
    ret

_Z9poke_wordttt:
    POKE_WORD
    ret
