// The white-on-black text bar with its slanted colour mark.
#pragma once

#include "platform/types.h"

extern const char *title_text;

void draw_colour_mark(u16 column, u16 row);
void draw_text_bar(u16 column, u16 row, u16 width, const char *text);
void draw_title_bar(const char *text);
