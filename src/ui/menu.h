// The popup menu and the translation of extended keys into control codes.
#pragma once

#include "data/menu_table.h"
#include "platform/types.h"

u8 read_key();
u16 menu_width(const Menu *menu);
void draw_menu_item(u16 column, u16 row, u16 width, const MenuItem *item);
void draw_menu_box(const Menu *menu);
void highlight_menu_item(u16 index, const Menu *menu);
u8 *save_menu_background(const Menu *menu);
void restore_menu_background(const Menu *menu, u8 *buffer);
s16 run_menu(Menu *menu);
