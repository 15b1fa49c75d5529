/* MONOCHRT.COM: the tiny model, one 64 KB segment from the PSP on, code at
 * 100h, then data, BSS, the heap and the stack at the top. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    .text 0x100 :
    {
        *(.text.start)
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(.init_array .init_array.* .ctors .ctors.*))
        __init_array_end = .;
        *(.data .data.*)
        . = ALIGN(2);
    }

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    ASSERT(__bss_end <= 0xE000, "code, data and BSS leave too little room for heap and stack")

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.blobs) }
}
