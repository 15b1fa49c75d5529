#pragma once

#include "data/menu_table.h"

extern Menu main_menu;
