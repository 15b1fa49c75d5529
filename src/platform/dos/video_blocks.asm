; The platform layer's block operations on video memory (platform.h), with
; the string instructions: REP MOVSW and REP STOSW for copies and fills, and
; glyph rows made as whole bytes through small tables. Arguments arrive as the
; translated code passes them (r12 = DX, r13 = CX, r14 = msp_r14, r15 =
; msp_r15); AX, BX, CX, DX and ES are free, SI, DI and BP are given back. DS =
; SS is the program's segment and the direction flag is clear (start.asm).
section .text

; GlyphRun, as the MSP430 lays it out: words, pointers of 16 bits.
RUN_SEGMENT     equ     0
RUN_OFFSET      equ     2
RUN_FONT        equ     4
RUN_TEXT        equ     6
RUN_COUNT       equ     8
RUN_FOREGROUND  equ     10
RUN_BACKGROUND  equ     11

CGA_BANK        equ     0x2000
CGA_LINE        equ     80
VGA_LINE        equ     320
TEXT_LINE       equ     160
RIGHT_HALF      equ     0xDE

; CX bytes from DS:SI to ES:DI, words while there are two.
%macro MOVE_BYTES 0
    shr     cx, 1
    rep movsw
    jnc     %%even
    movsb
%%even:
%endmacro

; void copy_far_data_to_video(u16 segment, u16 offset, const FarData &data, u16 count)
_Z22copy_far_data_to_videottRK7FarDatat:
    push    si
    push    di
    mov     es, dx
    mov     di, cx
    mov     bx, [msp_r14]
    mov     ax, [bx]                ; the data's paragraph from the load segment
    add     ax, [dos_psp_segment]
    add     ax, 0x10
    mov     cx, [msp_r15]
    push    ds
    mov     ds, ax
    xor     si, si
    MOVE_BYTES
    pop     ds
    pop     di
    pop     si
    ret

; void fill_video_words(u16 segment, u16 offset, u16 count, u16 value)
_Z16fill_video_wordstttt:
    push    di
    mov     es, dx
    mov     di, cx
    mov     cx, [msp_r14]
    mov     ax, [msp_r15]
    rep stosw
    pop     di
    ret

; void read_video(u16 segment, u16 offset, u8 *buffer, u16 count)
_Z10read_videottPht:
    push    si
    push    di
    push    ds
    pop     es
    mov     di, [msp_r14]
    mov     si, cx
    mov     cx, [msp_r15]
    push    ds
    mov     ds, dx
    MOVE_BYTES
    pop     ds
    pop     di
    pop     si
    ret

; void write_video(u16 segment, u16 offset, const u8 *buffer, u16 count)
_Z11write_videottPKht:
    push    si
    push    di
    mov     es, dx
    mov     di, cx
    mov     si, [msp_r14]
    mov     cx, [msp_r15]
    MOVE_BYTES
    pop     di
    pop     si
    ret

; void put_text_cells(u16 segment, u16 offset, const char *text, u16 count, u8 attribute)
; The attribute is the first stack argument.
_Z14put_text_cellsttPKcth:
    push    si
    push    di
    mov     es, dx
    mov     di, cx
    mov     si, [msp_r14]
    mov     cx, [msp_r15]
    mov     bx, sp
    mov     ah, [bx+6]              ; above the return address and the two pushes
    jcxz    .done
.cell:
    lodsb
    stosw
    loop    .cell
.done:
    pop     di
    pop     si
    ret

; Each glyph drawer keeps SI, DI and BP and takes the run's address in BP;
; its loop over the glyphs ends at .glyph with DX counting them.
%macro GLYPH_RUN_BEGIN 0
    push    si
    push    di
    push    bp
    mov     bp, dx
%endmacro

%macro GLYPH_RUN_END 0
    dec     dx
    jnz     .glyph
.done:
    pop     bp
    pop     di
    pop     si
    ret
%endmacro

; Common to the glyph drawers: BP = the run, then ES:DI its first byte, DX its
; count and BP its text; the font in glyph_font. Returns with ZF set when
; the run is empty.
start_glyph_run:
    mov     es, [bp+RUN_SEGMENT]
    mov     di, [bp+RUN_OFFSET]
    mov     ax, [bp+RUN_FONT]
    mov     [glyph_font], ax
    mov     dx, [bp+RUN_COUNT]
    mov     bp, [bp+RUN_TEXT]
    test    dx, dx
    ret

; SI = the next character's glyph in the font; BP moves on to the character
; after it. AH is cleared, BX kept.
%macro NEXT_GLYPH 0
    mov     al, [bp]
    inc     bp
    mov     ah, 0
    shl     ax, 1
    shl     ax, 1
    shl     ax, 1
    add     ax, [glyph_font]
    mov     si, ax
%endmacro

; void draw_cga_glyphs(const GlyphRun &run)
; A glyph row is two bytes: each four font bits become the four 2-bit pixels
; of a byte through cga_colours, made first from the two fills. Glyph row i
; lies on scan line i of the cell: bank i % 2, line i / 2 of it.
_Z15draw_cga_glyphsRK8GlyphRun:
    GLYPH_RUN_BEGIN
    ; A pixel of a set font bit is foreground, of a clear one background:
    ; background ^ (dots & (foreground ^ background)).
    mov     dl, [bp+RUN_FOREGROUND]
    mov     dh, [bp+RUN_BACKGROUND]
    xor     dl, dh
    push    ds
    pop     es
    mov     si, nibble_dots
    mov     di, cga_colours
    mov     cx, 16
.colours:
    lodsb
    and     al, dl
    xor     al, dh
    stosb
    loop    .colours
    call    start_glyph_run
    jz      .done
    mov     cl, 4
    xor     bx, bx
.glyph:
    NEXT_GLYPH
%assign row 0
%rep 8
    lodsb
    mov     bl, al
    and     bl, 0x0F
    mov     ah, [bx+cga_colours]    ; the right byte: font bits 3-0
    shr     al, cl
    mov     bl, al
    mov     al, [bx+cga_colours]    ; the left byte: font bits 7-4
    mov     [es:di+(row % 2) * CGA_BANK + (row / 2) * CGA_LINE], ax
%assign row row + 1
%endrep
    add     di, 2
    GLYPH_RUN_END

; The four colour bytes of vga_colours entry BX (four font bits times four).
%macro VGA_FOUR_DOTS 0
    mov     ax, [bx+vga_colours]
    stosw
    mov     ax, [bx+vga_colours+2]
    stosw
%endmacro

; void draw_vga_glyphs(const GlyphRun &run)
; A glyph row is eight bytes, each the foreground or the background colour:
; each four font bits through vga_colours, the four bytes they become, made
; again only when the run's colours differ from the last run's.
_Z15draw_vga_glyphsRK8GlyphRun:
    GLYPH_RUN_BEGIN
    mov     bl, [bp+RUN_FOREGROUND]
    mov     bh, [bp+RUN_BACKGROUND]
    cmp     bx, [vga_colours_of]
    je      .ready
    mov     [vga_colours_of], bx
    push    ds
    pop     es
    mov     di, vga_colours
    xor     dl, dl                  ; the four font bits, 0 to 15
.entry:
    mov     ah, dl
    mov     cl, 4
    shl     ah, cl                  ; bit 3, the leftmost dot, at the top
    mov     ch, 4
.dot:
    mov     al, bh
    shl     ah, 1
    jnc     .clear
    mov     al, bl
.clear:
    stosb
    dec     ch
    jnz     .dot
    inc     dl
    cmp     dl, 16
    jb      .entry
.ready:
    call    start_glyph_run
    jz      .done
    xor     bx, bx
.glyph:
    NEXT_GLYPH
    mov     cl, 8
.row:
    lodsb
    mov     ch, al
    mov     bl, al
    and     bl, 0xF0
    shr     bl, 1
    shr     bl, 1                   ; the left four bits' entry
    VGA_FOUR_DOTS
    mov     bl, ch
    and     bl, 0x0F
    shl     bl, 1
    shl     bl, 1                   ; the right four bits' entry
    VGA_FOUR_DOTS
    add     di, VGA_LINE - 8
    dec     cl
    jnz     .row
    sub     di, 8 * VGA_LINE - 8
    GLYPH_RUN_END

; void draw_large_glyphs(const GlyphRun &run)
; A glyph row is four cells: a right-half block each, with an attribute from
; two font bits through large_attributes (left dot's colour high, right low).
_Z17draw_large_glyphsRK8GlyphRun:
    GLYPH_RUN_BEGIN
    mov     al, [bp+RUN_BACKGROUND]
    mov     ah, [bp+RUN_FOREGROUND]
    mov     cl, 4
    mov     bl, al
    shl     bl, cl                  ; background on the left
    mov     bh, ah
    shl     bh, cl                  ; foreground on the left
    mov     ch, bl
    or      ch, al
    mov     [large_attributes+0], ch
    mov     ch, bl
    or      ch, ah
    mov     [large_attributes+1], ch
    mov     ch, bh
    or      ch, al
    mov     [large_attributes+2], ch
    mov     ch, bh
    or      ch, ah
    mov     [large_attributes+3], ch
    call    start_glyph_run
    jz      .done
    xor     bx, bx
.glyph:
    NEXT_GLYPH
    mov     cx, 8
.row:
    lodsb
    mov     ch, al                  ; the font bits, two a cell from bit 7
%rep 4
    rol     ch, 1
    rol     ch, 1
    mov     bl, ch
    and     bl, 3
    mov     ah, [bx+large_attributes]
    mov     al, RIGHT_HALF
    stosw
%endrep
    add     di, TEXT_LINE - 8
    dec     cl
    jnz     .row
    sub     di, 8 * TEXT_LINE - 8
    GLYPH_RUN_END

section .data
; Four font bits (bit 3 the leftmost dot) as the mask of their four 2-bit
; pixels in a byte.
nibble_dots:
    db      0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F
    db      0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF
; Made by each call from its colours.
cga_colours:
    times 16 db 0
large_attributes:
    times 4 db 0
vga_colours:
    times 64 db 0
; The foreground (low byte) and background vga_colours is made for: at first
; 0 on 0, which its zeros are.
vga_colours_of:
    dw      0
glyph_font:
    dw      0
section .text
