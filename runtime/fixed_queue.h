// A queue whose capacity is fixed once the elaboration is done: pushing is one store, with no
// capacity test, because each element is queued at most once (see the callers' flags).
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>

namespace rt {

template <typename T>
class FixedQueue {
public:
    // Room for n elements; the queue is empty afterwards.
    void reserve(std::size_t n) {
        m_items = std::make_unique<T[]>(n == 0 ? 1 : n);
        m_end = m_items.get();
        m_capacity = n;
    }
    void push(T item) {
        assert(size() < m_capacity);
        *m_end++ = item;
    }
    bool empty() const { return m_end == m_items.get(); }
    std::size_t size() const { return static_cast<std::size_t>(m_end - m_items.get()); }
    void clear() { m_end = m_items.get(); }
    T *begin() { return m_items.get(); }
    T *end() { return m_end; }
    const T *begin() const { return m_items.get(); }
    const T *end() const { return m_end; }

private:
    std::unique_ptr<T[]> m_items;    // storage for m_capacity elements
    T *m_end = nullptr;              // one past the last queued element
    std::size_t m_capacity = 0;      // fixed by reserve()
};

}  // namespace rt
