// Ports, the interrupt flag and memory by segment and offset on a real PC.
// Compiled with g++ -m16: plain C++ code addresses DS = ES = SS, so every far
// access loads ES for one instruction and puts it back.
#include "platform/platform.h"

u8 port_read(u16 port) {
    u8 value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void port_write(u16 port, u8 value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

void disable_interrupts() {
    asm volatile("cli" : : : "memory");
}

void enable_interrupts() {
    asm volatile("sti" : : : "memory");
}

u8 peek_byte(u16 segment, u16 offset) {
    u8 value;
    asm volatile("pushw %%es\n\t"
                 "mov %w1, %%es\n\t"
                 "movb %%es:(%%bx), %b0\n\t"
                 "popw %%es"
                 : "=q"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

void poke_byte(u16 segment, u16 offset, u8 value) {
    asm volatile("pushw %%es\n\t"
                 "mov %w0, %%es\n\t"
                 "movb %b2, %%es:(%%bx)\n\t"
                 "popw %%es"
                 :
                 : "r"(segment), "b"(offset), "q"(value)
                 : "memory");
}

void poke_word(u16 segment, u16 offset, u16 value) {
    asm volatile("pushw %%es\n\t"
                 "mov %w0, %%es\n\t"
                 "movw %w2, %%es:(%%bx)\n\t"
                 "popw %%es"
                 :
                 : "r"(segment), "b"(offset), "r"(value)
                 : "memory");
}
