// The paged text viewer: text on rows 0 to 21, the title bar on row 22 and a
// prompt on row 24, one key a page. And the two help pages shown with it.
#include "ui/text_viewer.h"

#include "data/help_texts.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/title_bar.h"

namespace {

const u16 text_lines_a_page = 22;
const char help_title[] = "TAVIR";

} // namespace

void wait_for_space(const char *next_title) {
    ui_cursor_column = 0;
    ui_cursor_row = 24;
    put_ui_string("Press SPACE to continue");
    read_raw_key(); // any key turns the page
    if (next_title) {
        set_background_colour(29);
        clear_ui_screen();
        draw_title_bar(next_title);
    }
    set_foreground_colour(0);
    set_background_colour(15);
}

void show_text_pages(const char *text, const char *title) {
    u16 width = ui_row_width();
    u16 column = 0;
    u16 line = 0;
    set_background_colour(29);
    clear_ui_screen();
    draw_title_bar(title);
    // The bar leaves white on black behind; the text is black on the page.
    set_foreground_colour(0);
    set_background_colour(29);
    for (const char *p = text; *p;) {
        u8 c = static_cast<u8>(*p);
        if (c == 0x0A || c == 0x0D || column == width) {
            column = 0;
            ++line;
            if (line == text_lines_a_page) {
                wait_for_space(title);
                line = 0;
            }
        }
        if (static_cast<s8>(c) < 32) { // 20h to 7Fh are shown: control codes and high bytes skipped
            ++p;
            continue;
        }
        // This character and those after it that the line still holds, at once.
        u16 count = 1;
        while (column + count < width && static_cast<s8>(p[count]) >= 32)
            ++count;
        put_ui_chars(column, line, p, count);
        column = static_cast<u16>(column + count);
        p += count;
    }
    wait_for_space(0);
}

void show_help() {
    show_text_pages(help_text_usage, help_title);
    show_text_pages(help_text_bits, help_title);
}
