; The routines clang's code calls on its own: multiply, divide, remainder and
; 32-bit shifts of the MSP430 EABI, the block operations, and the reads of the
; MSP430 status register. Arguments and results as the translated code holds
; them: r12 = DX, r13 = CX, r14 = msp_r14, r15 = msp_r15; a 32-bit value is
; r12 (low) : r13 (high), the second one r14 : r15. Every register but the
; result is given back as it was; AX, BX and BP are scratch everywhere.
section .text

; r12 = r12 * r13 (16 bits)
__mspabi_mpyi:
    mov     ax, dx
    mul     cx
    mov     dx, ax
    ret

; r12:r13 = r12:r13 * r14:r15 (the low 32 bits)
__mspabi_mpyl:
    push    si
    push    di
    mov     si, dx                  ; a low
    mov     di, cx                  ; a high
    mov     ax, si
    mul     word [msp_r15]          ; a low * b high
    mov     bx, ax
    mov     ax, di
    mul     word [msp_r14]          ; a high * b low
    add     bx, ax
    mov     ax, si
    mul     word [msp_r14]          ; a low * b low
    add     dx, bx
    mov     cx, dx
    mov     dx, ax
    pop     di
    pop     si
    ret

; 16-bit division: quotient or remainder in r12. C truncates towards zero,
; as IDIV does.
__mspabi_divu:
    mov     ax, dx
    xor     dx, dx
    div     cx
    mov     dx, ax
    ret

__mspabi_remu:
    mov     ax, dx
    xor     dx, dx
    div     cx
    ret

__mspabi_divi:
    mov     ax, dx
    cwd
    idiv    cx
    mov     dx, ax
    ret

__mspabi_remi:
    mov     ax, dx
    cwd
    idiv    cx
    ret

; Unsigned 32-bit division of CX:DX (high:low) by msp_r15:msp_r14.
; Out: quotient CX:DX, remainder BX:AX.
unsigned_divide_32:
    cmp     word [msp_r15], 0
    jne     .long_divisor
    ; A 16-bit divisor: two DIVs, high word first.
    mov     bx, [msp_r14]
    mov     ax, cx
    push    dx
    xor     dx, dx
    div     bx
    mov     cx, ax
    pop     ax
    div     bx
    xchg    ax, dx
    xor     bx, bx
    ret
.long_divisor:
    push    si
    xor     ax, ax
    xor     bx, bx
    mov     si, 32
.step:
    shl     dx, 1
    rcl     cx, 1
    rcl     ax, 1
    rcl     bx, 1
    jc      .subtract               ; 33 bits: above any divisor
    cmp     bx, [msp_r15]
    jb      .next
    ja      .subtract
    cmp     ax, [msp_r14]
    jb      .next
.subtract:
    sub     ax, [msp_r14]
    sbb     bx, [msp_r15]
    or      dl, 1
.next:
    dec     si
    jnz     .step
    pop     si
    ret

__mspabi_divul:
    call    unsigned_divide_32
    ret

__mspabi_remul:
    call    unsigned_divide_32
    mov     dx, ax
    mov     cx, bx
    ret

; Signed 32-bit division through the unsigned one. SI bit 0: the quotient
; is negative; bit 1: the remainder is (it takes the dividend's sign).
signed_divide_32:
    push    word [msp_r14]
    push    word [msp_r15]
    xor     si, si
    test    ch, 0x80
    jz      .dividend_positive
    neg     cx
    neg     dx
    sbb     cx, 0
    xor     si, 3
.dividend_positive:
    test    byte [msp_r15+1], 0x80
    jz      .divisor_positive
    neg     word [msp_r15]
    neg     word [msp_r14]
    sbb     word [msp_r15], 0
    xor     si, 1
.divisor_positive:
    call    unsigned_divide_32
    pop     word [msp_r15]
    pop     word [msp_r14]
    ret

__mspabi_divli:
    push    si
    call    signed_divide_32
    test    si, 1
    jz      .done
    neg     cx
    neg     dx
    sbb     cx, 0
.done:
    pop     si
    ret

__mspabi_remli:
    push    si
    call    signed_divide_32
    mov     dx, ax
    mov     cx, bx
    test    si, 2
    jz      .done
    neg     cx
    neg     dx
    sbb     cx, 0
.done:
    pop     si
    ret

; 32-bit shifts of r12:r13 by r14 bits.
__mspabi_slll:
    mov     bx, [msp_r14]
    and     bx, 31
    jz      .done
.step:
    shl     dx, 1
    rcl     cx, 1
    dec     bx
    jnz     .step
.done:
    ret

__mspabi_srll:
    mov     bx, [msp_r14]
    and     bx, 31
    jz      .done
.step:
    shr     cx, 1
    rcr     dx, 1
    dec     bx
    jnz     .step
.done:
    ret

__mspabi_sral:
    mov     bx, [msp_r14]
    and     bx, 31
    jz      .done
.step:
    sar     cx, 1
    rcr     dx, 1
    dec     bx
    jnz     .step
.done:
    ret

; 16-bit shifts of r12 by r13 bits.
__mspabi_slli:
    push    cx
    and     cl, 15
    shl     dx, cl
    pop     cx
    ret

__mspabi_srli:
    push    cx
    and     cl, 15
    shr     dx, cl
    pop     cx
    ret

__mspabi_srai:
    push    cx
    and     cl, 15
    sar     dx, cl
    pop     cx
    ret

; void *memcpy(void *dest, const void *src, size_t count): dest is r12 and
; stays there as the result. DS = ES = SS, and the direction flag is clear.
memcpy:
    push    si
    push    di
    push    cx
    push    ds
    pop     es
    mov     di, dx
    mov     si, cx
    mov     cx, [msp_r14]
    rep movsb
    pop     cx
    pop     di
    pop     si
    ret

memmove:
    cmp     dx, cx
    jbe     memcpy                  ; a copy downwards never overwrites what it still reads
    push    si
    push    di
    push    cx
    push    ds
    pop     es
    mov     si, cx
    mov     cx, [msp_r14]
    jcxz    .done
    add     si, cx
    dec     si
    mov     di, dx
    add     di, cx
    dec     di
    std
    rep movsb
    cld
.done:
    pop     cx
    pop     di
    pop     si
    ret

; void *memset(void *dest, int value, size_t count)
memset:
    push    di
    push    cx
    push    ds
    pop     es
    mov     al, cl
    mov     di, dx
    mov     cx, [msp_r14]
    rep stosb
    pop     cx
    pop     di
    ret

; int memcmp(const void *a, const void *b, size_t count)
memcmp:
    push    si
    push    di
    push    cx
    push    ds
    pop     es
    mov     si, dx
    mov     di, cx
    mov     cx, [msp_r14]
    xor     dx, dx
    repe cmpsb
    je      .done
    mov     al, [si-1]
    cmp     al, [di-1]
    mov     dx, 1
    ja      .done
    mov     dx, -1
.done:
    pop     cx
    pop     di
    pop     si
    ret

; AX = the MSP430 status register (C bit 0, Z bit 1, N bit 2, V bit 8) from
; the 8086 flags, whose carry holds C (direct), not C (inverted, after a
; subtraction) or nothing (notz: after a logical operation C = not Z). The
; flags are given back unchanged.
msp_status_direct:
    pushf
    push    bx
    pushf
    pop     bx
    mov     ax, bx
    and     ax, 1
    jmp     short status_zero_sign_overflow

msp_status_inverted:
    pushf
    push    bx
    pushf
    pop     bx
    mov     ax, bx
    and     ax, 1
    xor     al, 1
    jmp     short status_zero_sign_overflow

msp_status_notz:
    pushf
    push    bx
    pushf
    pop     bx
    mov     ax, 1
    test    bl, 0x40
    jz      status_zero_sign_overflow
    xor     ax, ax

status_zero_sign_overflow:
    test    bl, 0x40
    jz      .not_zero
    or      al, 2
.not_zero:
    test    bl, 0x80
    jz      .not_negative
    or      al, 4
.not_negative:
    test    bh, 0x08
    jz      .no_overflow
    or      ah, 1
.no_overflow:
    pop     bx
    popf
    ret
