// How the model's units hold, create and assign their one-byte signals: the signal and port fields
// of the instance records, signal creation during elaboration and the assignment convention that
// every process body follows.
#ifndef LUMIVEX_MODEL_SIGNALS_H
#define LUMIVEX_MODEL_SIGNALS_H

#include "rt_abi.h"

#include <cstdint>

namespace model {

// Every vector of the model has the index range 27 downto 0, stored element 27 first.
inline constexpr uint32_t vector_length = 28;

// A scalar signal declared by a unit.
struct ScalarSignal {
    rt_signal *handle;  // returned by the signal's creation
    uint8_t value;      // current value; after the creation only the runtime writes it
};

// A scalar port: a name for the actual signal that the parent binds to it.
struct ScalarPort {
    rt_signal *signal;  // the actual signal's handle
    uint8_t *value;     // the actual's value byte, in the record of the unit that declared it
};

// A vector port of 28 elements.
struct VectorPort {
    rt_signal *signals[vector_length];  // the actual's element handles, element 27 first
    uint8_t *values;                    // the actual's 28 value bytes, element 27 first
};

// Announces the creations that follow to the runtime: their name, mode and kind come from rti.
inline void name_signal(const rtin_object &rti, const rti_common *arch, void *instance)
{
    __rt_signal_name_rti(&rti.common, arch, instance);
}

// Creates one element whose value storage is *value from now on, with initial value 'U' for a
// std_logic signal (resolved) or the first literal for an enumeration signal (unresolved).
inline rt_signal *create_element(uint8_t *value, rt_resolver_e8 resolver)
{
    *value = 0;
    return __rt_create_signal_e8(value, resolver, nullptr);
}

// Names and creates one scalar std_logic signal.
inline void create_std_logic(ScalarSignal &signal, const rtin_object &rti, const rti_common *arch,
                             void *instance)
{
    name_signal(rti, arch, instance);
    signal.handle = create_element(&signal.value, ieee__std_logic_1164__resolved_RESOLV);
}

// Names a 28-element std_logic vector once, then creates its elements, element 27 first.
inline void create_std_logic_vector(rt_signal *(&handles)[vector_length],
                                    uint8_t (&values)[vector_length], const rtin_object &rti,
                                    const rti_common *arch, void *instance)
{
    name_signal(rti, arch, instance);
    for (uint32_t k = 0; k < vector_length; ++k)
        handles[k] = create_element(&values[k], ieee__std_logic_1164__resolved_RESOLV);
}

// A signal assignment through a direct driver: the driver byte takes the new value, and the
// runtime hears of it unless the signal's activity is unwatched and its driving value already
// equals the new value (then the update could change nothing).
inline void assign(rt_signal *signal, uint8_t *driver, uint8_t value)
{
    *driver = value;
    // One test for both conditions: nonzero when the activity is watched or the value differs.
    if ((signal->has_active | (signal->driving_value.e8 ^ value)) != 0)
        __rt_signal_direct_assign(signal);
}

// Assigns a 28-element value element by element, element 27 first, each write followed by its
// own report test.
inline void assign_vector(rt_signal *const (&signals)[vector_length],
                          uint8_t (&drivers)[vector_length], const uint8_t *values)
{
#pragma GCC unroll 28
    for (uint32_t k = 0; k < vector_length; ++k)
        assign(signals[k], &drivers[k], values[k]);
}

// Assigns the same value to every element of a 28-element vector, element 27 first.
inline void assign_vector_all(rt_signal *const (&signals)[vector_length],
                              uint8_t (&drivers)[vector_length], uint8_t value)
{
#pragma GCC unroll 28
    for (uint32_t k = 0; k < vector_length; ++k)
        assign(signals[k], &drivers[k], value);
}

}  // namespace model

#endif
