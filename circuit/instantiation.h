// The one instantiation procedure of the model: a parent builds each child instance through it,
// linking the child into the parent's slot and binding the child's ports to the actual signals
// before the child elaborates itself. The parent knows the child only through its entity binding.
#ifndef LUMIVEX_INSTANTIATION_H
#define LUMIVEX_INSTANTIATION_H

#include "model_signals.h"
#include "rt_abi.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace model {

// The port fields of a child record begin right after the header and follow the entity's port
// order with no gap: each port holds its handles (one, or 28 for a vector), then the address of
// the actual's value storage, every field address-sized. Each unit checks its record against this.
inline constexpr size_t port_fields_offset = sizeof(rt_instance_header);

constexpr size_t port_fields_size(uint32_t width) { return (width + 1) * sizeof(void *); }

static_assert(sizeof(ScalarPort) == port_fields_size(1));
static_assert(sizeof(VectorPort) == port_fields_size(vector_length));

// What a parent sees of a child entity: the record size of the architecture that the entity is
// bound to, and the steps that elaborate it.
struct EntityBinding {
    const uint32_t *instance_size;  // the entity's LASTARCH__INSTSIZE, read at each instantiation
    void (*package)();              // elaborates the standard packages the entity uses
    void (*declarations)(void *);   // LASTARCH__DECL_ELAB
    void (*statements)(void *);     // LASTARCH__STMT_ELAB
    void (*default_config)(void *); // LASTARCH__DEFAULT_CONFIG
};

enum class PortMode { in, out };

// The actual associated with one port of the child, in the child's port order.
struct PortActual {
    rt_signal *const *signals;  // the actual's handles, element 27 first
    uint8_t *values;            // the actual's value storage in the unit that declared it
    uint32_t width;             // 1, or 28 for a vector
    PortMode mode;
};

// A signal declared by the parent itself.
inline PortActual actual(ScalarSignal &signal, PortMode mode)
{
    return {&signal.handle, &signal.value, 1, mode};
}

// A port of the parent: its actual's handle and value address are passed on unchanged.
inline PortActual actual(const ScalarPort &port, PortMode mode)
{
    return {&port.signal, port.value, 1, mode};
}

// A 28-element vector signal declared by the parent.
inline PortActual actual(rt_signal *const (&signals)[vector_length],
                         uint8_t (&values)[vector_length], PortMode mode)
{
    return {signals, values, vector_length, mode};
}

// Builds one child instance in the parent's slot:
//  1. the slot gets the instance's type information, then the new zero-filled child record;
//  2. the child links back to the slot before any of its code runs;
//  3. the entity's package step runs;
//  4. each port receives its value address, then its handles; the actuals of out ports get the
//     driving value 'U' at once (a vector after all its handles are stored);
//  5. the entity's declaration, statement and default-configuration steps run.
inline void instantiate(rt_instance_slot &slot, const rti_common *instance_rti,
                        const EntityBinding &entity, std::initializer_list<PortActual> ports)
{
    slot.instance_rti = instance_rti;
    void *child = __rt_malloc0(*entity.instance_size);
    slot.child = child;
    static_cast<rt_instance_header *>(child)->parent_link = &slot;

    entity.package();

    unsigned char *field = static_cast<unsigned char *>(child) + port_fields_offset;
    for (const PortActual &port : ports) {
        rt_signal **handles = reinterpret_cast<rt_signal **>(field);
        uint8_t **value = reinterpret_cast<uint8_t **>(field + port.width * sizeof(void *));
        *value = port.values;
        for (uint32_t k = 0; k < port.width; ++k)
            handles[k] = port.signals[k];
        if (port.mode == PortMode::out) {
            for (uint32_t k = 0; k < port.width; ++k)
                __rt_signal_init_e8(port.signals[k], STD_U);
        }
        field += port_fields_size(port.width);
    }

    entity.declarations(child);
    entity.statements(child);
    entity.default_config(child);
}

}  // namespace model

#endif
