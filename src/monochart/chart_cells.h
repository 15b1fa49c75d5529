// Direct writes of character cells into MDA text memory for the charts.
#pragma once

#include "platform/types.h"

void put_chart_cell(u16 column, u16 row, u8 character, u8 attribute);
void put_chart_string(u16 column, u16 row, const char *text, u8 attribute);
