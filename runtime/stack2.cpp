// The secondary stack: one reserved block, bump allocation, release to a mark.
#include "stack2.h"

#include <cstdlib>

#include "diagnostics.h"

namespace rt {

SecondaryStack::~SecondaryStack() { std::free(m_base); }

void *SecondaryStack::allocate(std::size_t size) {
    if (m_base == nullptr)
        m_base = static_cast<unsigned char *>(std::aligned_alloc(16, m_capacity));
    const std::size_t start = (m_top + 15) & ~std::size_t{15};
    if (start + size > m_capacity)
        fatal("secondary stack overflow");
    m_top = start + size;
    return m_base + start;
}

void SecondaryStack::release(uint64_t mark) {
    if (mark <= m_top)
        m_top = mark;
}

constinit SecondaryStack program_stack2;

}  // namespace rt
