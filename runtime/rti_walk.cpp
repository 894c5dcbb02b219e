// Walks the model's constant type information records together with its instance records.
#include "rti_walk.h"


#include "process_record.h"
#include "signal_record.h"

namespace rt {

namespace {

// The cast is sound only if the instance record begins with its header. A null instance must be
// ruled out by the caller, as nothing here tests for it.
const rt_instance_header &header_of(void *instance) {
    return *static_cast<const rt_instance_header *>(instance);
}

const char *name_of(const rti_common *rti) {
    // Every record kind places the name right after the common bytes.
    return reinterpret_cast<const rtin_library *>(rti)->name;
}

const rtin_block_filename *entity_of(const rti_common *architecture) {
    auto *arch = reinterpret_cast<const rtin_block_filename *>(architecture);
    return reinterpret_cast<const rtin_block_filename *>(arch->parent);
}

std::string top_name(const TopInfo &top) { return name_of(&entity_of(top.architecture)->common); }

// The element type of a scalar type record, or null when it is not a one-byte enumeration.
const rtin_type_enum *enum_of(const rti_common *type) {
    if (type == nullptr)
        return nullptr;
    if (type->kind == RTIK_SUBTYPE_SCALAR)
        type = reinterpret_cast<const rtin_subtype_scalar *>(type)->basetype;
    // Tested again because the base type read from a subtype record may be null. Only one subtype
    // level is peeled, so a base that is itself a subtype yields null.
    if (type == nullptr || type->kind != RTIK_TYPE_E8)
        return nullptr;
    return reinterpret_cast<const rtin_type_enum *>(type);
}

// The defaults describe a scalar: one element at position 0, so shape_of() fills in bounds only
// for arrays.
struct ObjectShape {
    const rtin_type_enum *element = nullptr;  // element type
    bool is_vector = false;
    rt_bounds bounds{0, 0, RT_DIR_TO, 1};
};

// On false the shape may be half written, for example is_vector set with a null element, so it is
// to be used only after true.
bool shape_of(const rtin_object *object, ObjectShape &shape) {
    const rti_common *type = object->type;
    if (type != nullptr && type->kind == RTIK_SUBTYPE_ARRAY) {
        auto *sub = reinterpret_cast<const rtin_subtype_composite *>(type);
        auto *layout = static_cast<const rt_layout *>(sub->layout);
        const rti_common *base = sub->basetype;
        if (base == nullptr || base->kind != RTIK_TYPE_ARRAY || layout == nullptr)
            return false;
        shape.element = enum_of(reinterpret_cast<const rtin_type_array *>(base)->element);
        shape.is_vector = true;
        shape.bounds = layout->bounds;
    } else {
        shape.element = enum_of(type);
    }
    return shape.element != nullptr;
}

// Position counts from the left bound, whatever the direction: for 7 downto 0, position 2 gives 7
// - 2 = 5; for 1 to 4 it gives 1 + 2 = 3.
int32_t index_at(const rt_bounds &b, uint32_t position) {
    return b.dir == RT_DIR_DOWNTO ? b.left - static_cast<int32_t>(position)
                                  : b.left + static_cast<int32_t>(position);
}

// Adds the whole variable or nothing. fill_scope() ignores the result, so an object of an
// unsupported type is simply absent from the hierarchy.
bool add_variable(HierScope &scope, const rtin_object *object, void *instance, bool is_port) {
    ObjectShape shape;
    if (!shape_of(object, shape))
        return false;
    HierVariable v;
    v.name = object->name;
    v.path = scope.path + ":" + v.name;
    v.rti = object;
    v.is_port = is_port;
    v.enum_type = shape.element;
    // Compares record addresses, not names: another enumeration with the same literals stays a
    // plain enumeration.
    v.kind = shape.element == &ieee__std_logic_1164__std_ulogic__RTI ? ValueKind::std_logic
                                                                     : ValueKind::enumeration;
    v.is_vector = shape.is_vector;
    v.left = shape.bounds.left;
    v.right = shape.bounds.right;
    v.dir = shape.bounds.dir;
    // loc is a byte offset into the instance record, where the handles of a vector's elements lie
    // side by side, leftmost first.
    auto *handles = reinterpret_cast<rt_signal *const *>(static_cast<char *>(instance) + object->loc);
    const uint32_t count = shape.is_vector ? shape.bounds.length : 1;
    for (uint32_t i = 0; i < count; ++i) {
        rt_signal *h = handles[i];
        // One missing handle drops the whole variable; the ids gathered so far go with the local
        // v.
        if (h == nullptr)
            return false;
        v.signal_ids.push_back(to_signal(h)->id);
        // Keeps the address of the value, not a copy, so the storage must outlive the hierarchy.
        v.values.push_back(static_cast<const uint8_t *>(h->value_ptr));
    }
    scope.variables.push_back(std::move(v));
    return true;
}

// The caller sets the scope's path first, since the paths of variables and child scopes are built
// from it. Ports come from the entity's record and signals from the architecture's, but both are
// located in the same instance record.
void fill_scope(HierScope &scope, void *instance, const rti_common *architecture) {
    auto *arch = reinterpret_cast<const rtin_block_filename *>(architecture);
    const rtin_block_filename *entity = entity_of(architecture);
    scope.entity_name = entity->name;
    scope.architecture_name = arch->name;
    for (uint32_t i = 0; i < entity->nbr_child; ++i) {
        const rti_common *child = entity->children[i];
        if (child->kind == RTIK_PORT)
            add_variable(scope, reinterpret_cast<const rtin_object *>(child), instance, true);
    }
    for (uint32_t i = 0; i < arch->nbr_child; ++i) {
        const rti_common *child = arch->children[i];
        if (child->kind == RTIK_SIGNAL) {
            add_variable(scope, reinterpret_cast<const rtin_object *>(child), instance, false);
        } else if (child->kind == RTIK_INSTANCE) {
            auto *inst = reinterpret_cast<const rtin_instance *>(child);
            auto *slot =
                reinterpret_cast<const rt_instance_slot *>(static_cast<char *>(instance) + inst->loc);
            void *child_instance = slot->child;
            // An empty slot has no instance record to walk, so no scope is made for it.
            if (child_instance == nullptr)
                continue;
            HierScope sub;
            sub.kind = ScopeKind::instance;
            sub.name = inst->name;
            sub.path = scope.path + ":" + sub.name;
            // The architecture comes from the child's own header, as the instance's type record is
            // used only for its name and slot location.
            fill_scope(sub, child_instance, header_of(child_instance).arch);
            scope.children.push_back(std::move(sub));
        }
    }
}

}  // namespace

// Recurses upwards and builds the text on the way back, so the outermost name comes first. A null
// instance gets the top's path.
std::string instance_path(const TopInfo &top, void *instance) {
    if (instance == nullptr || instance == top.instance || header_of(instance).parent_link == nullptr)
        return ":" + top_name(top);
    rt_instance_slot *slot = header_of(instance).parent_link;
    auto *inst = reinterpret_cast<const rtin_instance *>(slot->instance_rti);
    // Reverses the step down in fill_scope(): with a parent at address 1000 and loc 48, the slot
    // is at 1048, and 1048 - 48 leads back to 1000.
    void *parent = reinterpret_cast<char *>(slot) - inst->loc;
    return instance_path(top, parent) + ":" + inst->name;
}

std::string signal_path(const TopInfo &top, const Signal &signal) {
    // A signal without a type record has no name to print, so its id identifies it, as in
    // ":tb:(signal 12)".
    if (signal.rti == nullptr)
        return ":" + top_name(top) + ":(signal " + std::to_string(signal.id) + ")";
    std::string path = instance_path(top, signal.instance) + ":" + signal.rti->name;
    ObjectShape shape;
    if (shape_of(signal.rti, shape) && shape.is_vector)
        path += "(" + std::to_string(index_at(shape.bounds, signal.element)) + ")";
    return path;
}

std::string process_path(const TopInfo &top, const Process &process) {
    return instance_path(top, process.instance) + ":" + (process.rti ? process.rti->name : "?");
}

HierScope build_hierarchy(const TopInfo &top) {
    HierScope scope;
    scope.kind = ScopeKind::top_architecture;
    scope.name = top_name(top);
    scope.path = ":" + scope.name;
    // Without an instance the result is a bare top scope with name and path. The architecture must
    // still be valid, because top_name() reads it.
    if (top.instance != nullptr)
        fill_scope(scope, top.instance, top.architecture);
    return scope;
}

}  // namespace rt
