// The secondary stack: storage for results of array functions, valid between a mark and its
// release. One stack serves every process; the hot path allocates from a reserved block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

class SecondaryStack {
public:
    // The block is reserved at the first allocation, so a stack can be a constant-initialised
    // global that costs nothing to reach.
    constexpr explicit SecondaryStack(std::size_t capacity = 1u << 20)
        : m_base(nullptr), m_capacity(capacity), m_top(0) {}
    ~SecondaryStack();
    SecondaryStack(const SecondaryStack &) = delete;
    SecondaryStack &operator=(const SecondaryStack &) = delete;

    // 16-byte aligned storage from the reserved block; a request beyond it is a fatal error.
    void *allocate(std::size_t size);
    uint64_t mark() const { return m_top; }
    void release(uint64_t mark);
    bool empty() const { return m_top == 0; }

private:
    unsigned char *m_base;      // reserved block (null until the first allocation)
    std::size_t m_capacity;     // bytes in the block
    uint64_t m_top;             // bytes in use
};

// The stack of the running program, shared by every process.
extern constinit SecondaryStack program_stack2;
inline SecondaryStack &stack2() { return program_stack2; }

}  // namespace rt
