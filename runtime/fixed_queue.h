// A queue of pointers whose capacity is fixed once the elaboration is done: pushing is one store,
// with no capacity test, because each element is queued at most once (see the callers' flags).
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>

namespace rt {

template <typename T>
class FixedQueue {
public:
    // Room for n elements; the queue is empty afterwards.
    void reserve(std::size_t n) {
        m_items = std::make_unique<T *[]>(n == 0 ? 1 : n);
        m_capacity = n;
        m_size = 0;
    }
    void push(T *item) {
        assert(m_size < m_capacity);
        m_items[m_size++] = item;
    }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    void clear() { m_size = 0; }
    T **begin() { return m_items.get(); }
    T **end() { return m_items.get() + m_size; }
    void swap(FixedQueue &other) {
        std::swap(m_items, other.m_items);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    std::unique_ptr<T *[]> m_items;  // storage for m_capacity pointers
    std::size_t m_size = 0;          // queued elements
    std::size_t m_capacity = 0;      // fixed by reserve()
};

}  // namespace rt
