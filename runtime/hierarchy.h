// The design hierarchy as the type-information walk finds it: scopes (the top architecture and
// every instance) with their ports and signals, each a list of scalar signals. Messages and
// waveform writers name signals only through this tree; nothing in the runtime knows the model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/rt_abi.h"

namespace rt {

enum class ValueKind : uint8_t {
    std_logic,    // elements of std_ulogic (nine values)
    enumeration,  // elements of another one-byte enumeration (literal names in enum_type)
};

struct HierVariable {
    std::string name;                       // declared identifier, e.g. "count_int"
    std::string path;                       // ":lumivex_tb:lumivex_0:compteur_base0:count_int"
    const rtin_object *rti = nullptr;       // signal or port record
    bool is_port = false;                   // a port names its actual: the same signals
    ValueKind kind = ValueKind::std_logic;
    const rtin_type_enum *enum_type = nullptr;  // type of the elements (std_ulogic or etat_me)
    bool is_vector = false;                 // declared with an array type
    int32_t left = 0, right = 0;            // index range of a vector
    uint8_t dir = RT_DIR_DOWNTO;            // direction of a vector
    std::vector<uint32_t> signal_ids;       // kernel signal ids, left element first
    std::vector<const uint8_t *> values;    // current value bytes, same order
};

enum class ScopeKind : uint8_t { top_architecture, instance };

struct HierScope {
    ScopeKind kind = ScopeKind::instance;
    std::string name;                       // "lumivex_tb", "lumivex_0", "compteur_base0"
    std::string path;                       // ":lumivex_tb:lumivex_0"
    std::string entity_name;                // "lumivex"
    std::string architecture_name;          // "arch_lumivex"
    std::vector<HierVariable> variables;    // ports first (declaration order), then signals
    std::vector<HierScope> children;        // instances in source order
};

}  // namespace rt
