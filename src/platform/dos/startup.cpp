// From the entry stub to main: static constructors, the command-line words
// from the PSP, and the exit code back to DOS.
#include "dos_backend.h"
#include "platform/platform.h"

int main(int argc, char **argv);

u16 dos_psp_segment;

extern "C" {
typedef void (*Constructor)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];
[[noreturn]] void dos_start(u16 psp);
}

namespace {

const u16 tail_length_offset = 0x80;
const u16 tail_offset = 0x81;
const u16 environment_offset = 0x2C;
const int max_words = 64;
const u16 max_name = 80;

// The command tail holds at most 127 bytes; the words are NUL-terminated in place.
char tail[128];
char program_name[max_name + 1];
char *words[max_words + 2];

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// DOS 3 and later store the program's path after the environment strings:
// a NUL ending the last string, a NUL ending the block, a count word, the path.
void read_program_name() {
    u16 environment = static_cast<u16>(peek_byte(dos_psp_segment, environment_offset) |
                                       peek_byte(dos_psp_segment, environment_offset + 1) << 8);
    if (environment == 0)
        return;
    u16 at = 0;
    while (at < 0x7FF0 && (peek_byte(environment, at) != 0 || peek_byte(environment, at + 1) != 0))
        ++at;
    at = static_cast<u16>(at + 4);
    for (u16 k = 0; k < max_name; ++k) {
        char c = static_cast<char>(peek_byte(environment, static_cast<u16>(at + k)));
        if (c == 0)
            break;
        program_name[k] = c;
    }
}

// Splits the command tail at white space; there is no quoting.
int split_command_tail(char **into) {
    u16 length = peek_byte(dos_psp_segment, tail_length_offset);
    if (length > 127)
        length = 127;
    for (u16 k = 0; k < length; ++k)
        tail[k] = static_cast<char>(peek_byte(dos_psp_segment, static_cast<u16>(tail_offset + k)));
    tail[length] = 0;
    int count = 0;
    char *p = tail;
    while (*p && count < max_words) {
        while (is_separator(*p))
            *p++ = 0;
        if (*p == 0)
            break;
        into[count++] = p;
        while (*p && !is_separator(*p))
            ++p;
    }
    while (*p) // cut off anything beyond the last word kept
        *p++ = 0;
    into[count] = nullptr;
    return count;
}

} // namespace

void dos_start(u16 psp) {
    dos_psp_segment = psp;
    for (Constructor *c = __init_array_start; c != __init_array_end; ++c)
        (*c)();
    read_program_name();
    words[0] = program_name;
    int argc = 1 + split_command_tail(words + 1);
    dos_exit(static_cast<u8>(main(argc, words)));
}
