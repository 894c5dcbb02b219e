// Instance records of the circuit's three units: the fields, in order, that the runtime and the
// type information records find at fixed places. The elaboration unit publishes their sizes.
#ifndef LUMIVEX_INSTANCE_RECORDS_H
#define LUMIVEX_INSTANCE_RECORDS_H

#include "instantiation.h"
#include "model_signals.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace model {

// The counter compteur_base, architecture arch_compteur_base.
struct CounterRecord {
    // A sensitized process's frame: one driver byte per element, element 27 first.
    struct VectorDrivers {
        uint8_t drivers[vector_length];
    };

    rt_instance_header header;                    // architecture reference, parent link
    ScalarPort clk;                           // in
    ScalarPort reset;                         // in
    ScalarPort ce;                            // in
    ScalarPort raz;                           // in
    VectorPort count;                         // out
    rt_signal *count_int[vector_length];      // handles of count_int, element 27 first
    uint8_t count_int_value[vector_length];   // current values of count_int
    VectorDrivers p0;                         // frame of P0: drivers of count_int
    VectorDrivers p1;                         // frame of P1: drivers of count's actual
};

// The state machine me, architecture arch_me.
struct MeRecord {
    struct RegisterFrame {
        uint8_t etat_cr;  // driver of etat_cr (an etat_me code)
    };
    struct OutputFrame {
        uint8_t led1;     // driver of led1's actual
        uint8_t led2;     // driver of led2's actual
        uint8_t led3;     // driver of led3's actual
        uint8_t ce;       // driver of ce's actual
        uint8_t raz;      // driver of raz's actual
        uint8_t etat_sv;  // driver of etat_sv (an etat_me code)
    };

    rt_instance_header header;  // architecture reference, parent link
    ScalarPort clk;         // in
    ScalarPort reset;       // in
    VectorPort count;       // in
    ScalarPort led1;        // out
    ScalarPort led2;        // out
    ScalarPort led3;        // out
    ScalarPort ce;          // out
    ScalarPort raz;         // out
    ScalarSignal etat_cr;   // current state, unresolved
    ScalarSignal etat_sv;   // next state, unresolved
    RegisterFrame p0;       // frame of P0
    OutputFrame p1;         // frame of P1
};

// The top circuit lumivex, architecture arch_lumivex.
struct LumivexRecord {
    struct InverterFrame {
        uint8_t reset;  // driver of reset
    };

    rt_instance_header header;                // architecture reference, parent link
    ScalarPort clk;                       // in
    ScalarPort btn_n;                     // in
    ScalarPort btn1;                      // in, read by nothing
    ScalarPort btn2;                      // in, read by nothing
    ScalarPort led1;                      // out
    ScalarPort led2;                      // out
    ScalarPort led3;                      // out
    ScalarSignal reset;                   // active-high reset, driven by P0
    ScalarSignal ce;                      // count enable, driven by me0
    ScalarSignal raz;                     // counter clear, driven by me0
    rt_signal *count[vector_length];      // handles of count, element 27 first
    uint8_t count_value[vector_length];   // current values of count
    InverterFrame p0;                     // frame of P0
    rt_instance_slot compteur_base0;          // the counter instance
    rt_instance_slot me0;                     // the state machine instance
};

// The instantiation writes the port fields by position: each record's ports must lie exactly
// where it puts them.
constexpr size_t port_offset(uint32_t scalars_before, uint32_t vectors_before)
{
    return port_fields_offset + scalars_before * port_fields_size(1) +
           vectors_before * port_fields_size(vector_length);
}

static_assert(std::is_standard_layout_v<CounterRecord>);
static_assert(offsetof(CounterRecord, header) == 0);
static_assert(offsetof(CounterRecord, clk) == port_offset(0, 0));
static_assert(offsetof(CounterRecord, reset) == port_offset(1, 0));
static_assert(offsetof(CounterRecord, ce) == port_offset(2, 0));
static_assert(offsetof(CounterRecord, raz) == port_offset(3, 0));
static_assert(offsetof(CounterRecord, count) == port_offset(4, 0));
static_assert(offsetof(CounterRecord, count_int) == port_offset(4, 1));
static_assert(offsetof(CounterRecord, count_int_value) ==
              offsetof(CounterRecord, count_int) + sizeof(CounterRecord::count_int));

static_assert(std::is_standard_layout_v<MeRecord>);
static_assert(offsetof(MeRecord, header) == 0);
static_assert(offsetof(MeRecord, clk) == port_offset(0, 0));
static_assert(offsetof(MeRecord, reset) == port_offset(1, 0));
static_assert(offsetof(MeRecord, count) == port_offset(2, 0));
static_assert(offsetof(MeRecord, led1) == port_offset(2, 1));
static_assert(offsetof(MeRecord, led2) == port_offset(3, 1));
static_assert(offsetof(MeRecord, led3) == port_offset(4, 1));
static_assert(offsetof(MeRecord, ce) == port_offset(5, 1));
static_assert(offsetof(MeRecord, raz) == port_offset(6, 1));
static_assert(offsetof(MeRecord, etat_cr) == port_offset(7, 1));

static_assert(std::is_standard_layout_v<LumivexRecord>);
static_assert(offsetof(LumivexRecord, header) == 0);
static_assert(offsetof(LumivexRecord, clk) == port_offset(0, 0));
static_assert(offsetof(LumivexRecord, btn_n) == port_offset(1, 0));
static_assert(offsetof(LumivexRecord, btn1) == port_offset(2, 0));
static_assert(offsetof(LumivexRecord, btn2) == port_offset(3, 0));
static_assert(offsetof(LumivexRecord, led1) == port_offset(4, 0));
static_assert(offsetof(LumivexRecord, led2) == port_offset(5, 0));
static_assert(offsetof(LumivexRecord, led3) == port_offset(6, 0));
static_assert(offsetof(LumivexRecord, reset) == port_offset(7, 0));
static_assert(offsetof(LumivexRecord, count_value) ==
              offsetof(LumivexRecord, count) + sizeof(LumivexRecord::count));

}  // namespace model

#endif
