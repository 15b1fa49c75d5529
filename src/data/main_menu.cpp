// The program's one menu; main acts on the index of the chosen item.
#include "data/main_menu.h"

namespace {

const MenuItem main_menu_items[] = {
    {"Help", 'H'},   {"Mode 0", '0'}, {"Mode 1", '1'}, {"Mode 2", '2'},  {"Mode 3", '3'},
    {"Mode 4", '4'}, {"Mode 5", '5'}, {"Mode 6", '6'}, {"160x100", '7'}, {"Exit", 'E'},
};

} // namespace

Menu main_menu = {sizeof main_menu_items / sizeof main_menu_items[0], 0, "TAVIR", main_menu_items};
