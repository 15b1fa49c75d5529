// printf's formatting into a std::string, for messages, help text and titles.
#pragma once

#include <cstdio>
#include <string>

namespace frontend {

template <typename... Args> std::string formatted(const char *format, Args... args) {
    int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(size_t(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// "1 frame", "2 frames", "0 frames": a count and its noun, plural but for one.
inline std::string counted(long count, const char *noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace frontend
