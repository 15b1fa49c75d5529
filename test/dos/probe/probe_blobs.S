// Far data for RTPROBE.EXE: three blobs of known patterns, together larger
// than 64 KB, laid out the way the pictures of TAVIR.EXE are.
    .code16
    .section .blobs, "a"
blobs_start:

    .macro pattern name, count, multiplier, addend
    .balign 16
\name\()_bytes:
    .set k, 0
    .rept \count
    .byte (k * \multiplier + \addend) & 0xFF
    .set k, k + 1
    .endr
\name\()_end:
    .endm

    pattern probe_blob_a, 30000, 7, 3
    pattern probe_blob_b, 16383, 13, 91
    pattern probe_blob_c, 30001, 1, 0
    .balign 16

    .section .rodata.far_data, "a"
    .balign 2
    .macro record name
    .globl \name
\name:
    .word (\name\()_bytes - blobs_start) / 16
    .word \name\()_end - \name\()_bytes
    .endm
    record probe_blob_a
    record probe_blob_b
    record probe_blob_c

    .section .note.GNU-stack, "", @progbits
