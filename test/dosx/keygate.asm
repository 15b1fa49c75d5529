; KEYGATE.COM - resident helper run after KEYDUMP under DOSBox-X, so that the
; driver can take a screenshot at every key wait.
;
; It hooks INT 21h in front of KEYDUMP. At AH=08h it lets KEYDUMP write its
; dump and fetch the next byte of the key file, then holds the program there
; until a key arrives at the BIOS keyboard (INT 16h AH=00h): the driver sees
; the dump file, takes its screenshot of the screen as the program left it and
; presses a key. That key only opens the gate; the program gets the key file's
; byte, so raw bytes and extended keys need no key press of their own.

        cpu     8086
        org     100h

        jmp     install

old_int21       dd      0

int21_handler:
        cmp     ah, 08h
        je      gated_read
        jmp     far [cs:old_int21]

gated_read:
        call    let_frames_pass
        pushf
        call    far [cs:old_int21]      ; KEYDUMP: dump, then AL = the key byte
        push    ax
        sti
        mov     ah, 00h                 ; wait for the driver's go key
        int     16h
.drain:                                 ; and drop what came with it (its repeats
        mov     ah, 01h                 ; on a host too slow to release it soon),
        int     16h                     ; which would open the next gates early
        jz      .drained
        mov     ah, 00h
        int     16h
        jmp     .drain
.drained:
        pop     ax
        iret

; Two ticks of the machine's own clock (55-110 ms) before the dump: the
; emulator has then drawn frames of the screen as the program left it by the
; time the driver sees the dump and takes its screenshot, however slowly the
; host runs the emulator.
let_frames_pass:
        push    ax
        push    bx
        push    ds
        sti
        mov     ax, 40h
        mov     ds, ax
        mov     bx, [6Ch]
.wait:
        hlt
        mov     ax, [6Ch]
        sub     ax, bx
        cmp     ax, 2
        jb      .wait
        pop     ds
        pop     bx
        pop     ax
        ret

install:
        mov     ax, 3521h
        int     21h
        mov     [old_int21], bx
        mov     [old_int21 + 2], es
        mov     ax, 2521h
        mov     dx, int21_handler
        int     21h
        mov     dx, (install - $$ + 100h + 15) / 16
        mov     ax, 3100h
        int     21h
