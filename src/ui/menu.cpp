// The popup menu: its box on the three UI screens, the moving highlight, the
// saved background under the box, and the translation of extended keys.
#include "ui/menu.h"

#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/video_segments.h"
#include "ui/drawing.h"
#include "ui/title_bar.h"

namespace {

const u8 key_up = 0x05;   // Ctrl+E
const u8 key_down = 0x18; // Ctrl+X
const u8 key_enter = 0x0A;
const u8 key_return = 0x0D;
const u8 key_escape = 0x1B;

// Where the box lies, in character cells of the current UI screen.
struct MenuGeometry {
    u16 left;
    u16 top;
    u16 width;
    u16 rows; // title line, items, bottom line
};

MenuGeometry menu_geometry(const Menu *menu) {
    MenuGeometry box;
    box.width = menu_width(menu);
    box.rows = static_cast<u16>(menu->count + 2);
    box.left = static_cast<u16>((ui_row_width() - box.width) / 2);
    box.top = static_cast<u16>((25 - box.rows) / 2);
    return box;
}

// The saved area as lines of video memory: one per cell row on the MDA, one
// per pixel line on the graphics screens.
struct SavedArea {
    u16 segment;
    u16 lines;
    u16 line_bytes;
};

SavedArea saved_area(const MenuGeometry &box) {
    SavedArea area;
    switch (current_ui_screen()) {
    case MdaText:
        area.segment = mda_segment;
        area.lines = box.rows;
        area.line_bytes = static_cast<u16>(2 * box.width);
        break;
    case CgaGraphics:
        area.segment = cga_pixel_address(0, 0).segment;
        area.lines = static_cast<u16>(8 * box.rows);
        area.line_bytes = static_cast<u16>((8 * box.width + 3) / 4);
        break;
    default:
        area.segment = vga_segment;
        area.lines = static_cast<u16>(8 * box.rows);
        area.line_bytes = static_cast<u16>(8 * box.width);
        break;
    }
    return area;
}

u16 first_saved_line(const MenuGeometry &box) {
    switch (current_ui_screen()) {
    case MdaText:
        return static_cast<u16>(box.top * 160 + 2 * box.left);
    case CgaGraphics:
        return cga_pixel_address(static_cast<u16>(8 * box.left), static_cast<u16>(8 * box.top))
            .offset;
    default:
        return static_cast<u16>(8 * box.top * 320 + 8 * box.left);
    }
}

// The offset of the saved line after line, which is at offset (the area
// starts on an even scan line).
u16 next_saved_line(u16 offset, u16 line) {
    switch (current_ui_screen()) {
    case MdaText:
        return static_cast<u16>(offset + 160);
    case CgaGraphics:
        return next_cga_line(offset, line);
    default:
        return static_cast<u16>(offset + 320);
    }
}

void draw_mda_bottom_line(const MenuGeometry &box, u16 row) {
    ui_text_attribute = 0x70;
    put_mda_cell(box.left, row, 0xC8);
    for (u16 column = 1; column + 1 < box.width; ++column)
        put_mda_cell(static_cast<u16>(box.left + column), row, 0xCD);
    put_mda_cell(static_cast<u16>(box.left + box.width - 1), row, 0xBC);
}

// The frame's sides, pixel value 0 at the box's first and last pixel of each
// line from first_line up to last_line.
void draw_frame_sides(const MenuGeometry &box, u16 first_line, u16 last_line) {
    u16 left_x = static_cast<u16>(8 * box.left);
    u16 right_x = static_cast<u16>(left_x + 8 * box.width - 1);
    bool on_cga = current_ui_screen() == CgaGraphics;
    FarAddress first = cga_pixel_address(left_x, first_line);
    u16 last_byte = static_cast<u16>(right_x / 4 - left_x / 4);
    for (u16 y = first_line; y < last_line; ++y) {
        if (on_cga) {
            u16 last = static_cast<u16>(first.offset + last_byte);
            poke_byte(first.segment, first.offset, peek_byte(first.segment, first.offset) & 0x3F);
            poke_byte(first.segment, last, peek_byte(first.segment, last) & 0xFC);
            first.offset = next_cga_line(first.offset, y);
        } else {
            poke_byte(vga_segment, static_cast<u16>(y * 320 + left_x), 0);
            poke_byte(vga_segment, static_cast<u16>(y * 320 + right_x), 0);
        }
    }
}

// A one-pixel frame of pixel value 0 down both sides from the first item row
// and along the last pixel line of the box.
void draw_graphics_frame(const MenuGeometry &box, u16 count) {
    u16 first_line = static_cast<u16>(8 * (box.top + 1));
    u16 last_line = static_cast<u16>(first_line + 8 * count + 7);
    u16 left_x = static_cast<u16>(8 * box.left);
    draw_frame_sides(box, first_line, last_line);
    if (current_ui_screen() == CgaGraphics) {
        FarAddress p = cga_pixel_address(left_x, last_line);
        fill_video_words(p.segment, p.offset, box.width, 0);
    } else {
        fill_video_words(vga_segment, static_cast<u16>(last_line * 320 + left_x),
                         static_cast<u16>(4 * box.width), 0);
    }
}

// An item row in the colours of its state: black on white, or on the
// highlight when selected (white on black on the MDA).
void draw_item_row(const MenuGeometry &box, const Menu *menu, u16 index) {
    bool selected = index == menu->selected;
    if (current_ui_screen() == MdaText) {
        ui_text_attribute = selected ? 0x07 : 0x70;
    } else {
        set_background_colour(selected ? 52 : 15);
        set_foreground_colour(0);
    }
    draw_menu_item(box.left, static_cast<u16>(box.top + index + 1), static_cast<u16>(box.width - 2),
                   &menu->items[index]);
}

// What the area shows when its contents could not be saved, as the word that
// fills its lines: the UI background (a blank in black on white on the MDA) or
// the fill the graphics screens use.
u16 lost_background_word() {
    switch (current_ui_screen()) {
    case MdaText:
        return make_word(0x70, 0x20);
    case CgaGraphics:
        return 0xAAAA;
    default:
        return make_word(29, 29);
    }
}

} // namespace

u8 read_key() {
    u8 code = read_raw_key();
    if (code != 0)
        return code;
    u8 scan = read_raw_key();
    if (scan >= 0x3B && scan <= 0x44) // F1 to F10
        return static_cast<u8>(scan - 0x4B);
    switch (scan) {
    case 0x47: // Home
        return 0x01;
    case 0x48: // Up
        return 0x05;
    case 0x49: // PgUp
        return 0x12;
    case 0x4B: // Left
        return 0x13;
    case 0x4D: // Right
        return 0x04;
    case 0x4F: // End
        return 0x06;
    case 0x50: // Down
        return 0x18;
    case 0x51: // PgDn
        return 0x03;
    case 0x52: // Ins
        return 0x16;
    case 0x53: // Del
        return 0x07;
    default:
        return 0;
    }
}

u16 menu_width(const Menu *menu) {
    u16 width = static_cast<u16>(rt_strlen(menu->title) + 6);
    for (u16 i = 0; i < menu->count; ++i) {
        u16 needed = static_cast<u16>(rt_strlen(menu->items[i].label) + 2);
        if (needed > width)
            width = needed;
    }
    return width;
}

void draw_menu_item(u16 column, u16 row, u16 width, const MenuItem *item) {
    u16 length = rt_strlen(item->label);
    put_ui_chars(static_cast<u16>(column + 1), row, item->label, length);
    u16 x = static_cast<u16>(column + 1 + length);
    if (x <= column + width + 1)
        put_ui_blanks(x, row, static_cast<u16>(column + width + 2 - x));
    if (current_ui_screen() == MdaText) {
        u8 kept = ui_text_attribute;
        ui_text_attribute = 0x70;
        put_mda_cell(column, row, 0xBA);
        put_mda_cell(static_cast<u16>(column + width + 1), row, 0xBA);
        ui_text_attribute = kept;
    } else {
        put_ui_char(column, row, 0x20);
    }
}

void draw_menu_box(const Menu *menu) {
    MenuGeometry box = menu_geometry(menu);
    bool on_mda = current_ui_screen() == MdaText;
    draw_text_bar(box.left, box.top, box.width, menu->title);
    for (u16 i = 0; i < menu->count; ++i)
        draw_item_row(box, menu, i);
    u16 bottom_row = static_cast<u16>(box.top + menu->count + 1);
    if (on_mda) {
        draw_mda_bottom_line(box, bottom_row);
    } else {
        set_background_colour(15);
        put_ui_blanks(box.left, bottom_row, box.width);
        draw_graphics_frame(box, menu->count);
    }
}

// The item drawn again in its state, with the frame's sides along its row:
// the row's bytes end as the whole box drawn in the new state leaves them.
// The drawing colours stay as they were.
void highlight_menu_item(u16 index, const Menu *menu) {
    MenuGeometry box = menu_geometry(menu);
    u8 attribute = ui_text_attribute;
    UiColour foreground = ui_foreground_colour;
    UiColour background = ui_background_colour;
    draw_item_row(box, menu, index);
    if (current_ui_screen() != MdaText) {
        u16 first_line = static_cast<u16>(8 * (box.top + index + 1));
        draw_frame_sides(box, first_line, static_cast<u16>(first_line + 8));
    }
    set_background_colour(background);
    set_foreground_colour(foreground);
    ui_text_attribute = attribute;
}

u8 *save_menu_background(const Menu *menu) {
    MenuGeometry box = menu_geometry(menu);
    SavedArea area = saved_area(box);
    u8 *buffer = static_cast<u8 *>(rt_alloc(static_cast<u16>(area.lines * area.line_bytes)));
    if (!buffer)
        return 0;
    u16 offset = first_saved_line(box);
    u8 *out = buffer;
    for (u16 line = 0; line < area.lines; ++line) {
        read_video(area.segment, offset, out, area.line_bytes);
        out += area.line_bytes;
        offset = next_saved_line(offset, line);
    }
    return buffer;
}

void restore_menu_background(const Menu *menu, u8 *buffer) {
    MenuGeometry box = menu_geometry(menu);
    SavedArea area = saved_area(box);
    u16 offset = first_saved_line(box);
    const u8 *in = buffer;
    for (u16 line = 0; line < area.lines; ++line) {
        if (buffer) {
            write_video(area.segment, offset, in, area.line_bytes);
            in += area.line_bytes;
        } else {
            fill_video_words(area.segment, offset, static_cast<u16>(area.line_bytes / 2),
                             lost_background_word());
        }
        offset = next_saved_line(offset, line);
    }
    if (buffer)
        rt_free(buffer);
}

s16 run_menu(Menu *menu) {
    u8 *buffer = save_menu_background(menu);
    draw_menu_box(menu);
    u8 key;
    for (;;) {
        key = read_key();
        if (key == 0)
            continue; // an extended key without a control code
        u16 old = menu->selected;
        if (key == key_up)
            menu->selected = menu->selected == 0 ? static_cast<u16>(menu->count - 1)
                                                 : static_cast<u16>(menu->selected - 1);
        else if (key == key_down)
            menu->selected =
                menu->selected + 1 == menu->count ? 0 : static_cast<u16>(menu->selected + 1);
        if (menu->selected != old) {
            highlight_menu_item(menu->selected, menu);
            highlight_menu_item(old, menu);
        }
        if (key == key_enter || key == key_return || key == key_escape)
            break;
    }
    restore_menu_background(menu, buffer);
    return key == key_escape ? static_cast<s16>(-1) : static_cast<s16>(menu->selected);
}
