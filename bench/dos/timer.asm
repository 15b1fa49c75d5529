; TIMER.COM: the speed benchmark's clock, run just before the program.
;
; It sets channel 0 of the PIT to mode 2 (rate generator) with the BIOS's own
; divisor of 65536, so the timer interrupt keeps its 18.2 a second while the
; counter now falls by one every 0.838 us, through the whole period, and a
; latched count with the BIOS tick count is a time to the PIT clock. (Mode 3,
; which the BIOS sets, counts each period down twice by twos.)
;
; Then it times one REP MOVSW of 16,000 bytes into B800:0000, prints
;   TIMER start=TTTTCCCC movsw=TTTTCCCC-TTTTCCCC
; (each time the low word of the BIOS tick count and the PIT count: now, and
; before and after the copy) and stays
; resident in front of INT 21h. At every AH=08h key read it notes the time
; on entry and, once the key is read, the time on return; at AH=4Ch the time
; on entry. The last two stay in the BIOS's inter-application bytes, where a
; dump of the BIOS data area taken inside the key read finds them:
;   0040:00F0  ticks, count on entry to this read (or to the exit)
;   0040:00F4  ticks, count on return from the previous key read
; so that a step's time, from a key handed to the program to its next key
; read, leaves out what the helpers behind this one do at the key wait.

        cpu     8086
        org     100h

PIT_COMMAND     equ     43h
PIT_CHANNEL0    equ     40h
PIC_COMMAND     equ     20h
BIOS_DATA       equ     40h
TICK_COUNT      equ     6Ch
ENTRY_TIME      equ     0F0h
RETURN_TIME     equ     0F4h
MOVSW_BYTES     equ     16000

        jmp     install

; ---------------------------------------------------------------- resident

old_int21       dd      0
last_return     dw      0, 0

; The time now in BX (tick count, low word) and AX (PIT count), with
; interrupts off. A count just reloaded whose interrupt has not yet been
; served belongs to the next tick.
read_time:
        pushf
        cli
        mov     al, 00h                 ; latch channel 0
        out     PIT_COMMAND, al
        in      al, PIT_CHANNEL0
        mov     ah, al
        in      al, PIT_CHANNEL0
        xchg    al, ah
        push    es
        push    dx
        mov     dx, BIOS_DATA
        mov     es, dx
        mov     bx, [es:TICK_COUNT]
        mov     dx, ax
        mov     al, 0Ah                 ; read the interrupt request register
        out     PIC_COMMAND, al
        in      al, PIC_COMMAND
        test    al, 1
        jz      .served
        test    dx, dx                  ; 0 stands for 65536: just reloaded
        jz      .pending
        cmp     dx, 8000h               ; counting down: a high count is early
        jb      .served
.pending:
        inc     bx
.served:
        mov     ax, dx
        pop     dx
        pop     es
        popf
        ret

; Stores BX, AX at 0040:DI.
store_time:
        push    es
        push    dx
        mov     dx, BIOS_DATA
        mov     es, dx
        mov     [es:di], bx
        mov     [es:di+2], ax
        pop     dx
        pop     es
        ret

int21_handler:
        cmp     ah, 08h
        je      key_read
        cmp     ah, 4Ch
        je      program_exit
        jmp     far [cs:old_int21]

key_read:
        push    bx
        push    di
        push    ax
        call    note_entry
        pop     ax
        pushf
        call    far [cs:old_int21]      ; AL: the key
        push    ax
        call    read_time
        mov     [cs:last_return], bx
        mov     [cs:last_return+2], ax
        pop     ax
        pop     di
        pop     bx
        iret

program_exit:
        push    bx
        push    di
        push    ax
        call    note_entry
        pop     ax
        pop     di
        pop     bx
        jmp     far [cs:old_int21]

note_entry:
        call    read_time
        mov     di, ENTRY_TIME
        call    store_time
        mov     bx, [cs:last_return]
        mov     ax, [cs:last_return+2]
        mov     di, RETURN_TIME
        call    store_time
        ret

resident_end:

; ---------------------------------------------------------------- install

install:
        cli
        mov     al, 34h                 ; channel 0, low then high byte, mode 2
        out     PIT_COMMAND, al
        xor     al, al
        out     PIT_CHANNEL0, al
        out     PIT_CHANNEL0, al
        sti
        ; Let the new mode take hold at a reload before anything is timed.
        mov     ax, BIOS_DATA
        mov     es, ax
        mov     ax, [es:TICK_COUNT]
.wait:  cmp     ax, [es:TICK_COUNT]
        je      .wait

        call    read_time
        mov     di, start_text
        call    put_time

        mov     ax, 0B800h
        mov     es, ax
        cld
        mov     cx, MOVSW_BYTES / 2
        xor     si, si
        xor     di, di
        call    read_time
        push    bx
        push    ax
        rep movsw
        call    read_time
        mov     di, after_text
        call    put_time
        pop     ax
        pop     bx
        mov     di, before_text
        call    put_time

        mov     dx, message
        mov     ah, 09h
        int     21h

        mov     ax, 3521h
        int     21h
        mov     [old_int21], bx
        mov     [old_int21+2], es
        mov     dx, int21_handler
        mov     ax, 2521h
        int     21h

        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, 3100h
        int     21h

; BX then AX as eight hex digits at DI.
put_time:
        push    ax
        mov     ax, bx
        call    put_word
        pop     ax
put_word:
        mov     cx, 4
.digit:
        push    cx
        mov     cl, 4
        rol     ax, cl
        pop     cx
        push    ax
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     .store
        add     al, 'A' - '0' - 10
.store:
        mov     [di], al
        inc     di
        pop     ax
        loop    .digit
        ret

message         db      "TIMER start="
start_text      db      "00000000 movsw="
before_text     db      "00000000-"
after_text      db      "00000000", 13, 10, "$"
