#pragma once

#include "ui/menu.h"

extern Menu main_menu;
