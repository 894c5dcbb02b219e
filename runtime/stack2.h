// The secondary stack: storage for results of array functions, valid between a mark and its
// release. One stack serves every process (see runtime_context.h); the hot path allocates from a
// reserved block.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace rt {

/* Bump allocation from one block, inline on the hot path:
 *   1. m_top is a multiple of 16, so the next allocation starts there without rounding; every
 *      allocation is rounded up to 16 bytes, and a mark is always a multiple of 16;
 *   2. m_limit is 0 until the block is reserved, so the one bounds test also sends the first
 *      allocation to the out-of-line path, which reserves the block; an overflow goes there too,
 *      and so does a request that fills the block exactly (the inline test is strict). */
class SecondaryStack {
public:
    static constexpr std::size_t alignment = 16;

    // The block is reserved at the first allocation, so a stack that is never used costs nothing.
    constexpr explicit SecondaryStack(std::size_t capacity = 1u << 20)
        : m_base(nullptr), m_capacity(capacity & ~(alignment - 1)), m_limit(0), m_top(0) {}
    ~SecondaryStack() { std::free(m_base); }
    SecondaryStack(const SecondaryStack &) = delete;
    SecondaryStack &operator=(const SecondaryStack &) = delete;

    // 16-byte aligned storage from the reserved block; a request beyond it is a fatal error.
    void *allocate(std::size_t size) {
        const uint64_t start = m_top;
        if (m_limit - start <= size) [[unlikely]]
            return allocate_first_or_overflow(size);
        m_top = start + round_up(size);
        return m_base + start;
    }
    uint64_t mark() const { return m_top; }
    // Frees everything allocated since mark() returned mark; a mark above the top changes nothing.
    void release(uint64_t mark) {
        assert(mark % alignment == 0);
        if (mark <= m_top)
            m_top = mark;
    }
    bool empty() const { return m_top == 0; }

private:
    static constexpr std::size_t round_up(std::size_t size) {
        return (size + alignment - 1) & ~(alignment - 1);
    }
    [[gnu::cold]] void *allocate_first_or_overflow(std::size_t size);

    unsigned char *m_base;      // reserved block (null until the first allocation)
    std::size_t m_capacity;     // bytes in the block, a multiple of 16
    std::size_t m_limit;        // m_capacity once the block is reserved, 0 before
    uint64_t m_top;             // bytes in use, a multiple of 16
};

}  // namespace rt
