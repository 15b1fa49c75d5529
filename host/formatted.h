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

} // namespace frontend
