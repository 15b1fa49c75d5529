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

u16 saved_line_offset(const MenuGeometry &box, u16 line) {
    switch (current_ui_screen()) {
    case MdaText:
        return static_cast<u16>((box.top + line) * 160 + 2 * box.left);
    case CgaGraphics:
        return cga_pixel_address(static_cast<u16>(8 * box.left),
                                 static_cast<u16>(8 * box.top + line))
            .offset;
    default:
        return static_cast<u16>((8 * box.top + line) * 320 + 8 * box.left);
    }
}

void draw_mda_bottom_line(const MenuGeometry &box, u16 row) {
    ui_text_attribute = 0x70;
    put_mda_cell(box.left, row, 0xC8);
    for (u16 column = 1; column + 1 < box.width; ++column)
        put_mda_cell(static_cast<u16>(box.left + column), row, 0xCD);
    put_mda_cell(static_cast<u16>(box.left + box.width - 1), row, 0xBC);
}

// A one-pixel frame of pixel value 0 down both sides from the first item row
// and along the last pixel line of the box.
void draw_graphics_frame(const MenuGeometry &box, u16 count) {
    u16 first_line = static_cast<u16>(8 * (box.top + 1));
    u16 last_line = static_cast<u16>(first_line + 8 * count + 7);
    u16 left_x = static_cast<u16>(8 * box.left);
    u16 right_x = static_cast<u16>(left_x + 8 * box.width - 1);
    bool on_cga = current_ui_screen() == CgaGraphics;
    for (u16 y = first_line; y < last_line; ++y) {
        if (on_cga) {
            FarAddress first = cga_pixel_address(left_x, y);
            FarAddress last = cga_pixel_address(right_x, y);
            poke_byte(first.segment, first.offset, peek_byte(first.segment, first.offset) & 0x3F);
            poke_byte(last.segment, last.offset, peek_byte(last.segment, last.offset) & 0xFC);
        } else {
            poke_byte(vga_segment, static_cast<u16>(y * 320 + left_x), 0);
            poke_byte(vga_segment, static_cast<u16>(y * 320 + right_x), 0);
        }
    }
    if (on_cga) {
        FarAddress p = cga_pixel_address(left_x, last_line);
        for (u16 k = 0; k < 2 * box.width; ++k)
            poke_byte(p.segment, static_cast<u16>(p.offset + k), 0);
    } else {
        for (u16 k = 0; k < 8 * box.width; ++k)
            poke_byte(vga_segment, static_cast<u16>(last_line * 320 + left_x + k), 0);
    }
}

void highlight_mda_row(const MenuGeometry &box, u16 row, bool selected) {
    for (u16 k = 0; k + 2 < box.width; ++k) {
        u16 offset = static_cast<u16>(row * 160 + 2 * (box.left + 1 + k) + 1);
        poke_byte(mda_segment, offset, selected ? 0x07 : 0x70);
    }
}

// Item background pixels are value 1 (selected) or 3; text and frame are 0.
void highlight_cga_row(const MenuGeometry &box, u16 row, bool selected) {
    for (u16 line = 0; line < 8; ++line) {
        FarAddress p =
            cga_pixel_address(static_cast<u16>(8 * box.left), static_cast<u16>(8 * row + line));
        for (u16 k = 0; k < 2 * box.width; ++k) {
            u16 offset = static_cast<u16>(p.offset + k);
            u8 value = peek_byte(p.segment, offset);
            for (u8 shift = 0; shift < 8; shift = static_cast<u8>(shift + 2)) {
                if ((value >> shift) & 1) {
                    u8 pixel = selected ? 1 : 3;
                    value = static_cast<u8>((value & ~(3 << shift)) | (pixel << shift));
                }
            }
            poke_byte(p.segment, offset, value);
        }
    }
}

void highlight_vga_row(const MenuGeometry &box, u16 row, bool selected) {
    for (u16 line = 0; line < 8; ++line) {
        u16 start = static_cast<u16>((8 * row + line) * 320 + 8 * box.left);
        for (u16 k = 0; k < 8 * box.width; ++k) {
            u16 offset = static_cast<u16>(start + k);
            u8 value = peek_byte(vga_segment, offset);
            if (value == 52 || value == 15)
                poke_byte(vga_segment, offset, selected ? 52 : 15);
        }
    }
}

// What the area shows when its contents could not be saved: the UI background
// (a blank in black on white on the MDA) or the fill the graphics screens use.
u8 lost_background_byte(u16 index_in_line) {
    switch (current_ui_screen()) {
    case MdaText:
        return (index_in_line & 1) ? 0x70 : 0x20;
    case CgaGraphics:
        return 0xAA;
    default:
        return 29;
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
    u16 x = static_cast<u16>(column + 1);
    for (const char *c = item->label; *c; ++c, ++x)
        put_ui_char(x, row, static_cast<u8>(*c));
    for (; x <= column + width + 1; ++x)
        put_ui_char(x, row, 0x20);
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
    for (u16 i = 0; i < menu->count; ++i) {
        bool selected = i == menu->selected;
        if (on_mda) {
            ui_text_attribute = selected ? 0x07 : 0x70;
        } else {
            set_background_colour(selected ? 52 : 15);
            set_foreground_colour(0);
        }
        draw_menu_item(box.left, static_cast<u16>(box.top + i + 1), static_cast<u16>(box.width - 2),
                       &menu->items[i]);
    }
    u16 bottom_row = static_cast<u16>(box.top + menu->count + 1);
    if (on_mda) {
        draw_mda_bottom_line(box, bottom_row);
    } else {
        set_background_colour(15);
        for (u16 k = 0; k < box.width; ++k)
            put_ui_char(static_cast<u16>(box.left + k), bottom_row, 0x20);
        draw_graphics_frame(box, menu->count);
    }
}

void highlight_menu_item(u16 index, const Menu *menu) {
    MenuGeometry box = menu_geometry(menu);
    u16 row = static_cast<u16>(box.top + index + 1);
    bool selected = index == menu->selected;
    switch (current_ui_screen()) {
    case MdaText:
        highlight_mda_row(box, row, selected);
        break;
    case CgaGraphics:
        highlight_cga_row(box, row, selected);
        break;
    case VgaGraphics:
        highlight_vga_row(box, row, selected);
        break;
    }
}

u8 *save_menu_background(const Menu *menu) {
    MenuGeometry box = menu_geometry(menu);
    SavedArea area = saved_area(box);
    u8 *buffer = static_cast<u8 *>(rt_alloc(static_cast<u16>(area.lines * area.line_bytes)));
    if (!buffer)
        return 0;
    u8 *out = buffer;
    for (u16 line = 0; line < area.lines; ++line) {
        u16 offset = saved_line_offset(box, line);
        for (u16 k = 0; k < area.line_bytes; ++k)
            *out++ = peek_byte(area.segment, static_cast<u16>(offset + k));
    }
    return buffer;
}

void restore_menu_background(const Menu *menu, u8 *buffer) {
    MenuGeometry box = menu_geometry(menu);
    SavedArea area = saved_area(box);
    const u8 *in = buffer;
    for (u16 line = 0; line < area.lines; ++line) {
        u16 offset = saved_line_offset(box, line);
        for (u16 k = 0; k < area.line_bytes; ++k) {
            u8 value = buffer ? *in++ : lost_background_byte(k);
            poke_byte(area.segment, static_cast<u16>(offset + k), value);
        }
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
