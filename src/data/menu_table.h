// The shape of a menu table: its items' labels and hot keys, its title, and
// the item selected when it is next shown.
#pragma once

#include "platform/types.h"

struct MenuItem {
    const char *label;
    u16 key;
};

struct Menu {
    u16 count;
    u16 selected;
    const char *title;
    const MenuItem *items;
};
