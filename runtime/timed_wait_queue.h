// Timed waits, ordered by (wake-up time, sequence number), so processes whose waits end at the
// same time resume in the order in which they started waiting. The earliest wait is kept apart
// from a binary min-heap of the others: the kernel asks at every cycle when the next wait ends,
// and usually one process waits, which then never touches the heap.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "abi/rt_abi.h"

namespace rt {

struct Process;

// Invariants:
//   1. The queue is empty if and only if m_first_time is no_wait; then the heap is empty too.
//   2. Otherwise the m_first_* fields hold the earliest wait by before(), and every heap entry
//      comes after it.
class TimedWaitQueue {
public:
    struct Entry {
        rt_time time;      // when the wait ends
        uint64_t sequence; // order of the wait calls, to break ties
        Process *process;  // the waiting process
    };

    // A time that no wait has: next_time() of an empty queue.
    static constexpr rt_time no_wait = -1;

    // Storage for n entries: each process waits at most once at a time, so pushes never allocate.
    void reserve(std::size_t n) {
        m_heap = std::make_unique<Entry[]>(n == 0 ? 1 : n);
        m_capacity = n;
        m_size = 0;
        m_first_time = no_wait;
    }
    bool empty() const { return m_first_time == no_wait; }
    // When the earliest wait ends, or no_wait.
    rt_time next_time() const { return m_first_time; }

    void push(rt_time time, Process *process) {
        if (m_first_time == no_wait) [[likely]] {
            // Nothing else is pending, so the numbering may start again: the later waits
            // are numbered after this one.
            m_first_time = time;
            m_first_sequence = 0;
            m_first_process = process;
            m_sequence = 1;
            return;
        }
        push_behind_first(Entry{time, m_sequence++, process});
    }

    // The process of the earliest wait; the queue is not empty.
    Process *pop() {
        assert(!empty());
        Process *p = m_first_process;
        if (m_size == 0) [[likely]]
            m_first_time = no_wait;
        else
            take_first_from_heap();
        return p;
    }

private:
    static bool before(const Entry &a, const Entry &b) {
        return a.time < b.time || (a.time == b.time && a.sequence < b.sequence);
    }
    // A second pending wait: the later of it and the first one goes to the heap. Its sequence
    // number is the largest yet, so it comes first only if it ends strictly earlier.
    [[gnu::noinline]] void push_behind_first(const Entry &e) {
        if (e.time < m_first_time) {
            heap_push(Entry{m_first_time, m_first_sequence, m_first_process});
            m_first_time = e.time;
            m_first_sequence = e.sequence;
            m_first_process = e.process;
        } else {
            heap_push(e);
        }
    }
    [[gnu::noinline]] void take_first_from_heap() {
        const Entry e = m_heap[0];
        m_first_time = e.time;
        m_first_sequence = e.sequence;
        m_first_process = e.process;
        if (--m_size > 0) {
            m_heap[0] = m_heap[m_size];
            sift_down(0);
        }
    }
    void heap_push(const Entry &e) {
        assert(m_size < m_capacity);
        m_heap[m_size++] = e;
        sift_up(m_size - 1);
    }
    void sift_up(std::size_t i) {
        Entry e = m_heap[i];
        while (i > 0) {
            std::size_t parent = (i - 1) / 2;
            if (!before(e, m_heap[parent]))
                break;
            m_heap[i] = m_heap[parent];
            i = parent;
        }
        m_heap[i] = e;
    }
    void sift_down(std::size_t i) {
        Entry e = m_heap[i];
        const std::size_t n = m_size;
        for (;;) {
            std::size_t child = 2 * i + 1;
            if (child >= n)
                break;
            if (child + 1 < n && before(m_heap[child + 1], m_heap[child]))
                ++child;
            if (!before(m_heap[child], e))
                break;
            m_heap[i] = m_heap[child];
            i = child;
        }
        m_heap[i] = e;
    }

    rt_time m_first_time = no_wait;   // when the earliest wait ends, or no_wait when empty
    uint64_t m_first_sequence = 0;    // its sequence number
    Process *m_first_process = nullptr;  // its process
    std::unique_ptr<Entry[]> m_heap;  // the other waits, in heap order on before()
    std::size_t m_size = 0;           // entries in m_heap
    std::size_t m_capacity = 0;       // fixed by reserve()
    uint64_t m_sequence = 0;          // next sequence number
};

}  // namespace rt
