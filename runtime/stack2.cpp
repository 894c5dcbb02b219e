// The secondary stack: one reserved block, bump allocation, release to a mark. Only the first
// allocation and an overflow leave the inline path of stack2.h.
#include "stack2.h"

#include <cstdlib>

#include "diagnostics.h"

namespace rt {

void *SecondaryStack::allocate_first_or_overflow(std::size_t size) {
    if (m_base == nullptr) {
        m_base = static_cast<unsigned char *>(std::aligned_alloc(alignment, m_capacity));
        m_limit = m_capacity;
    }
    if (size > m_limit - m_top)
        fatal_stack2_overflow();
    const uint64_t start = m_top;
    m_top = start + round_up(size);
    return m_base + start;
}

}  // namespace rt
