// DOS form of far data: paragraphs of the executable outside the program's
// own 64 KB segment. The segment is the load segment (PSP + 10h) plus the
// stored paragraph offset, computed at run time, so the file needs no
// relocation entries.
#pragma once

#include "platform/platform.h"

struct FarData {
    u16 paragraph; // from the load segment
    u16 length;    // in bytes
};
