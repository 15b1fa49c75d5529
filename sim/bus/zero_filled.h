// A fixed number of bytes that start as zero, for the machine's memories:
// mapped straight from the kernel, whose untouched pages cost nothing until
// first read or written, so a run only pays for the pages it uses. A
// std::array of the same size would be filled at start, every page of it;
// calloc would too once malloc serves blocks that size from its heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace sim {

template <size_t N> class ZeroFilled {
    static_assert(N % 4096 == 0, "whole pages");

  public:
    ZeroFilled() : bytes_(map()) {}
    ZeroFilled(const ZeroFilled &other) : bytes_(map()) { std::memcpy(bytes_, other.bytes_, N); }
    ZeroFilled &operator=(const ZeroFilled &other) {
        std::memcpy(bytes_, other.bytes_, N);
        return *this;
    }
    ~ZeroFilled() { munmap(bytes_, N); }

    static constexpr size_t size() { return N; }
    uint8_t *data() { return bytes_; }
    const uint8_t *data() const { return bytes_; }
    uint8_t &operator[](size_t i) { return bytes_[i]; }
    const uint8_t &operator[](size_t i) const { return bytes_[i]; }
    uint8_t *begin() { return bytes_; }
    uint8_t *end() { return bytes_ + N; }
    const uint8_t *begin() const { return bytes_; }
    const uint8_t *end() const { return bytes_ + N; }
    void fill(uint8_t value) { std::memset(bytes_, value, N); }

  private:
    static uint8_t *map() {
        void *bytes = mmap(nullptr, N, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bytes == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<uint8_t *>(bytes);
    }

    uint8_t *bytes_;
};

} // namespace sim
