; CPUTYPE.COM - prints which processor class runs it, from the FLAGS bits
; 12-15: an 8086 or 80186 always reads them back set, a 286 in real mode
; always clear, a 386 or later keeps bits 12-14 as written. The DOSBox-X
; tests run it before the program and read the line from the console, to be
; sure the emulator took the CPU type asked for.

        cpu     8086
        org     100h

        pushf
        pop     ax
        and     ax, 0FFFh
        push    ax
        popf
        pushf
        pop     ax
        and     ax, 0F000h
        cmp     ax, 0F000h
        mov     dx, msg_8086
        je      print
        pushf
        pop     ax
        or      ax, 7000h
        push    ax
        popf
        pushf
        pop     ax
        test    ax, 7000h
        mov     dx, msg_286
        jz      print
        mov     dx, msg_386
print:
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h

msg_8086 db     "CPUTYPE 8086", 13, 10, "$"
msg_286  db     "CPUTYPE 286", 13, 10, "$"
msg_386  db     "CPUTYPE 386", 13, 10, "$"
