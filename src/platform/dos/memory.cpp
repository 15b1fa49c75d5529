// The block operations g++ calls on its own for structure copies and
// initialisers. String instructions in real mode use DS:SI and ES:DI, and
// ES = DS everywhere outside the single far-access instructions.
typedef unsigned int size_t_dos;

extern "C" {

void *memcpy(void *dest, const void *src, size_t_dos count) {
    void *d = dest;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(count) : : "memory");
    return dest;
}

void *memmove(void *dest, const void *src, size_t_dos count) {
    if (dest <= src || static_cast<const char *>(src) + count <= dest)
        return memcpy(dest, src, count);
    char *d = static_cast<char *>(dest) + count - 1;
    const char *s = static_cast<const char *>(src) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return dest;
}

void *memset(void *dest, int value, size_t_dos count) {
    void *d = dest;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return dest;
}

int memcmp(const void *a, const void *b, size_t_dos count) {
    const unsigned char *x = static_cast<const unsigned char *>(a);
    const unsigned char *y = static_cast<const unsigned char *>(b);
    for (size_t_dos k = 0; k < count; ++k)
        if (x[k] != y[k])
            return x[k] < y[k] ? -1 : 1;
    return 0;
}

} // extern "C"
