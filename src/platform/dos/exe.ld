/* TAVIR.EXE: an MZ header written here, the far-data blobs, then the program.
 *
 * File:    [header 32 bytes][blobs, paragraph-aligned][code + data]
 * Memory:  load segment L = PSP + 10h; blobs at L; the program segment at
 *          L + __program_paragraph, 64 KB for code, data, BSS, heap and stack,
 *          CS = DS = SS. No relocations: the stub computes every segment. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    /* Addresses of the header and the blobs are never used by code; they sit
       above the program's 64 KB so that no address range overlaps. */
    .mz 0x100000 : AT(0)
    {
        SHORT(0x5A4D)                           /* "MZ" */
        SHORT(__file_size % 512)                /* bytes in the last page */
        SHORT((__file_size + 511) / 512)        /* pages of 512 bytes */
        SHORT(0)                                /* relocation entries */
        SHORT(__header_size / 16)               /* header paragraphs */
        SHORT(__extra_paragraphs)               /* minimum extra memory */
        SHORT(__extra_paragraphs)               /* maximum extra memory */
        SHORT(__program_paragraph)              /* SS from the load segment */
        SHORT(0xFFFC)                           /* SP */
        SHORT(0)                                /* checksum, unused */
        SHORT(_start)                           /* IP */
        SHORT(__program_paragraph)              /* CS from the load segment */
        SHORT(0x1C)                             /* relocation table offset */
        SHORT(0)                                /* overlay number */
        . = ALIGN(32);
    }
    __header_size = SIZEOF(.mz);

    .blobs 0x200000 : AT(__header_size)
    {
        KEEP(*(.blobs))     /* reached through paragraph numbers, not relocations */
        . = ALIGN(16);
    }
    __program_paragraph = SIZEOF(.blobs) / 16;

    .text 0 : AT(__header_size + SIZEOF(.blobs))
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
    __file_size = __header_size + SIZEOF(.blobs) + SIZEOF(.text);

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    __extra_paragraphs = (0x10000 - SIZEOF(.text) + 15) / 16;
    ASSERT(__bss_end <= 0xE000, "code, data and BSS leave too little room for heap and stack")

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }
}
