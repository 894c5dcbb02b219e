// Timed waits: a binary min-heap keyed by (wake-up time, sequence number), so processes whose
// waits end at the same time resume in the order in which they started waiting. The kernel asks
// at every cycle whether a wait ends now, and usually one process waits: both cost a few
// instructions.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "abi/rt_abi.h"

namespace rt {

struct Process;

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
        m_next_time = no_wait;
    }
    bool empty() const { return m_size == 0; }
    // When the earliest wait ends, or no_wait.
    rt_time next_time() const { return m_next_time; }

    void push(rt_time time, Process *process) {
        assert(m_size < m_capacity);
        Entry *heap = m_heap.get();
        heap[m_size] = Entry{time, m_sequence++, process};
        if (m_size++ == 0) {
            m_next_time = time;  // the usual case: one process waits
            return;
        }
        sift_up(m_size - 1);
        m_next_time = heap[0].time;
    }

    // The process of the earliest wait; the queue is not empty.
    Process *pop() {
        assert(m_size > 0);
        Process *p = m_heap[0].process;
        if (--m_size > 0) {
            m_heap[0] = m_heap[m_size];
            sift_down(0);
            m_next_time = m_heap[0].time;
        } else {
            m_next_time = no_wait;
        }
        return p;
    }

private:
    static bool before(const Entry &a, const Entry &b) {
        return a.time < b.time || (a.time == b.time && a.sequence < b.sequence);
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

    std::unique_ptr<Entry[]> m_heap;  // heap order on before(), m_size entries
    std::size_t m_size = 0;           // pending waits
    std::size_t m_capacity = 0;       // fixed by reserve()
    uint64_t m_sequence = 0;          // next sequence number
    rt_time m_next_time = no_wait;    // m_heap[0].time, or no_wait when empty
};

}  // namespace rt
