; TICKS.COM: prints "TICKS " and the BIOS tick count (0040:006Ch, 18.2 a
; second) in hex, so that a batch can note the machine's own time just
; before it starts a program.
        cpu     8086
        org     100h

        mov     ax, 40h
        mov     es, ax
        mov     dx, [es:6Eh]            ; high word first
        mov     bx, [es:6Ch]
        mov     di, digits
        mov     ax, dx
        call    put_word
        mov     ax, bx
        call    put_word
        mov     dx, message
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h

put_word:                               ; AX as four hex digits at DI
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

message db      "TICKS "
digits  db      "00000000", 13, 10, "$"
