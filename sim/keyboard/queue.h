// The DOS console's input: the bytes INT 21h AH=08h delivers, in order, and
// the source asked for more when the program reads a key and none is queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// Thrown when the program waits for a key and nothing more will come.
struct KeysExhausted {};

class KeyboardQueue {
  public:
    void push_byte(uint8_t byte);
    void push_bytes(const std::vector<uint8_t> &bytes);
    bool empty() const;
    // Drops every byte still queued.
    void clear();
    // The next byte; if none is queued, asks the wait hook (which may push
    // more) and throws KeysExhausted when it pushed nothing.
    uint8_t next_byte();
    // Where keys come from when none is queued at a key read (a key script,
    // the window): it returns after pushing keys, or without pushing any to
    // end the run.
    std::function<void()> wait_hook;

  private:
    std::vector<uint8_t> bytes_;
    size_t head_ = 0;
};

// The bytes DOS delivers for a named key (Up, Esc, F1, Alt+B, Ctrl+C, Enter
// ...) or an alias of one (Escape, PageDown), in any letter case. Enter is
// 0Dh, as DOS reads it. Empty when the name is unknown.
std::vector<uint8_t> named_key_bytes(const std::string &name);
std::vector<std::string> named_key_list();
// The other names a key is known by, as "Escape=Esc" (sim/keyboard/key_table.def).
std::vector<std::string> named_key_aliases();

} // namespace sim
