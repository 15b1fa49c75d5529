; KEYDUMP.COM - resident test helper for the DOS build, run before the
; program under test in DOSBox.
;
;   KEYDUMP [keyfile]       (default KEYS.BIN)
;
; It loads the key file (raw console bytes), hooks INT 21h and stays resident.
; Each INT 21h AH=08h (console read without echo) first writes STEPnnn.BIN,
; a dump of the machine as the program leaves it to wait for the key, then
; returns the next byte of the key file. When the file has run out, it writes
; EXIT.BIN and ends the program with errorlevel 254. INT 21h AH=4Ch writes
; EXIT.BIN and goes on to DOS, so the console text of the program's last
; words (an error message) is kept.
;
; Dump file: a 32-byte header, then the regions in the order of its table.
;   0  "TVDP"             4  version (1)        6  kind: 0 key wait,
;   8  step number        10 exit code             1 program exit,
;   12 region count       14 region table:         2 keys ran out
;      segment, length (words) for each region
;   BIOS data area 0040:0000 256 bytes, B800:0000 16384, B000:0000 4096,
;   A000:0000 64000 (whatever the machine answers there).

        cpu     8086
        org     100h

KEYS_MAX        equ     4096
KIND_KEY_WAIT   equ     0
KIND_EXIT       equ     1
KIND_KEYS_OUT   equ     2
KEYS_OUT_LEVEL  equ     254

        jmp     install

; ---------------------------------------------------------------- resident

old_int21       dd      0
key_count       dw      0
key_next        dw      0

header:
                db      "TVDP"
                dw      1
header_kind     dw      0
header_step     dw      0
header_exit     dw      0
                dw      REGION_COUNT
regions:
                dw      0040h, 256
                dw      0B800h, 16384
                dw      0B000h, 4096
                dw      0A000h, 64000
REGION_COUNT    equ     ($ - regions) / 4
                times   32 - ($ - header) db 0
HEADER_SIZE     equ     $ - header

step_name       db      "STEP000.BIN", 0
exit_name       db      "EXIT.BIN", 0

; Calls the DOS that was there before us.
%macro  dos 0
        pushf
        call    far [cs:old_int21]
%endmacro

int21_handler:
        cmp     ah, 08h
        je      key_read
        cmp     ah, 4Ch
        je      program_exit
        jmp     far [cs:old_int21]

key_read:
        sti
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        mov     word [cs:header_kind], KIND_KEY_WAIT
        mov     dx, step_name
        call    write_dump
        call    next_step_name
        inc     word [cs:header_step]
        mov     si, [cs:key_next]
        cmp     si, [cs:key_count]
        jae     keys_ran_out
        mov     al, [cs:keys + si]
        inc     word [cs:key_next]
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        iret

keys_ran_out:
        mov     word [cs:header_kind], KIND_KEYS_OUT
        mov     word [cs:header_exit], KEYS_OUT_LEVEL
        mov     dx, exit_name
        call    write_dump
        mov     ax, 4C00h + KEYS_OUT_LEVEL
        jmp     far [cs:old_int21]      ; DOS ends the program

program_exit:
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        sti
        mov     ah, 0
        mov     [cs:header_exit], ax
        mov     word [cs:header_kind], KIND_EXIT
        mov     dx, exit_name
        call    write_dump
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        jmp     far [cs:old_int21]

; Writes the header and every region to the file named at CS:DX.
; Changes AX, BX, CX, DX, SI, DS.
write_dump:
        push    cs
        pop     ds
        mov     ah, 3Ch                 ; create
        xor     cx, cx
        dos
        jc      .done
        mov     bx, ax
        mov     ah, 40h
        mov     cx, HEADER_SIZE
        mov     dx, header
        dos
        mov     si, regions
        mov     cx, REGION_COUNT
.region:
        push    cx
        mov     ds, [cs:si]
        mov     cx, [cs:si + 2]
        xor     dx, dx
        mov     ah, 40h
        dos
        pop     cx
        add     si, 4
        loop    .region
        mov     ah, 3Eh                 ; close
        dos
.done:
        ret

; STEP000 -> STEP001 ...: the three digits of step_name count up.
next_step_name:
        mov     si, step_name + 6
.digit:
        inc     byte [cs:si]
        cmp     byte [cs:si], '9'
        jbe     .done
        mov     byte [cs:si], '0'
        dec     si
        cmp     si, step_name + 4
        jae     .digit
.done:
        ret


; ---------------------------------------------------------------- install

install:
        ; File name: the first word of the command tail, else KEYS.BIN.
        mov     si, 81h
        mov     di, tail_name
.skip:
        lodsb
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        je      .skip
.copy:
        cmp     al, ' '
        jbe     .named
        stosb
        lodsb
        jmp     .copy
.named:
        mov     dx, default_name
        cmp     di, tail_name
        je      .open
        mov     byte [di], 0
        mov     dx, tail_name
.open:
        mov     ax, 3D00h
        int     21h
        jc      .no_keys
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, KEYS_MAX
        mov     dx, keys
        int     21h
        jc      .no_keys
        mov     [key_count], ax
        mov     ah, 3Eh
        int     21h

        mov     ax, 3521h
        int     21h
        mov     [old_int21], bx
        mov     [old_int21 + 2], es
        mov     ax, 2521h
        mov     dx, int21_handler
        int     21h

        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, 3100h
        int     21h

.no_keys:
        mov     dx, no_keys_message
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

default_name    db      "KEYS.BIN", 0
no_keys_message db      "KEYDUMP: cannot read the key file", 13, 10, "$"
tail_name       equ     $
; The key buffer follows the installer, which stays resident with it.
keys            equ     tail_name + 128
resident_end    equ     keys + KEYS_MAX
