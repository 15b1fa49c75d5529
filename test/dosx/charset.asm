; CHARSET.COM - shows the character generator's 256 codes on an 80x25 text
; screen (mode 3) and waits for a key, so that a test can cut each code's
; glyph out of a screenshot. Code C sits on row C / 16, column (C mod 16) * 2,
; attribute 07h; the cursor is hidden. With "8" on the command line the
; EGA/VGA's 8x8 character set is loaded first (INT 10h AX=1112h).

        cpu     8086
        org     100h

start:
        mov     ax, 0003h
        int     10h

        mov     cl, [80h]               ; the command tail: its length, then the text
        xor     ch, ch
        mov     si, 81h
find_8:
        jcxz    text_ready
        lodsb
        dec     cx
        cmp     al, '8'
        jne     find_8
        mov     ax, 1112h
        xor     bl, bl
        int     10h

text_ready:
        mov     ah, 01h                 ; cursor off: start line 20h
        mov     cx, 2000h
        int     10h

        mov     ax, 0B800h
        mov     es, ax
        xor     bx, bx                  ; BX: the code
next_code:
        mov     al, bl
        mov     cl, 4
        shr     al, cl                  ; row
        mov     ah, 160
        mul     ah
        mov     di, ax
        mov     ax, bx
        and     ax, 0Fh
        shl     ax, 1                   ; column * 2 cells of 2 bytes
        shl     ax, 1
        add     di, ax
        mov     al, bl
        mov     ah, 07h
        stosw
        inc     bx
        cmp     bx, 256
        jb      next_code

        mov     ah, 08h                 ; a key, then back to DOS
        int     21h
        mov     ax, 4C00h
        int     21h
