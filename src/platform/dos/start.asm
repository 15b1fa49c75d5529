; Entry of both DOS executables, 8086 instructions only. DOS starts a .COM
; and an .EXE alike with ES = DS = the PSP; the program lives in one 64 KB
; segment (code, data, BSS, heap, stack) and CS = DS = SS = ES from here on.
; Then dos_start(psp) runs with the PSP segment in r12 (DX).
section .text
_start:
    mov     bx, es                  ; the PSP
    mov     ax, cs
    ; The whole 64 KB segment must be ours: PSP:0002 is the first segment
    ; after the memory DOS gave the program.
    mov     dx, [es:2]
    sub     dx, ax
    cmp     dx, 0x1000
    jb      .no_memory
    cli
    mov     ss, ax
    mov     sp, 0xFFFE
    sti
    mov     ds, ax
    mov     es, ax
    cld
    mov     di, __bss_start
    mov     cx, __bss_end - __bss_start
    xor     al, al
    rep stosb
    mov     dx, bx
    call    dos_start               ; does not return
.no_memory:
    mov     ds, ax
    mov     dx, .memory_message
    mov     ah, 0x09
    int     0x21
    mov     ax, 0x4C01
    int     0x21
.memory_message:
    db      "Not enough memory", 13, 10, "$"

; dos_exit(u8 code): INT 21h AH=4Ch.
global _Z8dos_exith
_Z8dos_exith:
    mov     al, dl
    mov     ah, 0x4C
    int     0x21
