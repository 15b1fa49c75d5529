#pragma once

#include "platform/types.h"

void test_text_mode(u8 mode);
