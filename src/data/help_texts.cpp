// The two help pages. Every line ends with a line feed and fits in 39
// columns, so neither page wraps on the 40-column UI screens.
#include "data/help_texts.h"

const char help_text_usage[] = "TAVIR allows various modes of a CGA (or\n"
                               "compatible) graphics adaptor to be\n"
                               "tested.\n"
                               "To use TAVIR, choose a mode from the\n"
                               "menu. The mode will be selected and a\n"
                               "test pattern displayed. The values of\n"
                               "the CGA mode control register and \n"
                               "colour select register will also be\n"
                               "shown.\n"
                               "To leave a test screen, press ESC.\n";

// The table's columns line up with the bit numbers of both registers.
const char help_text_bits[] = "You can alter the mode control register\n"
                              "and colour select register, a bit at a\n"
                              "time. Use 0-7 to flip bits in the mode\n"
                              "control register, and a-h to flip bits\n"
                              "in the colour select register.\n"
                              "Bits are:\n"
                              "   Mode control   Colour select\n"
                              "7     unused       unused\n"
                              "6     unused       unused\n"
                              "5     blink        Palette\n"
                              "4     640x200      FG intensity\n"
                              "3     enable CGA   Intensity\n"
                              "2     b/w          Red\n"
                              "1     graphics     Green\n"
                              "0     80 cols      Blue\n";
