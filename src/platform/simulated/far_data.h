// Host form of far data: an ordinary constant array.
#pragma once

#include "platform/platform.h"

struct FarData {
    const u8 *bytes;
    u16 length;
};
