// Checks the model's constant data as the runtime reads it: the type information tree from the
// testbench's architecture down, the places the records give in the instance records, the
// vector layouts and the constant operands of the counter and the state machine.
#include "model_units.h"
#include "rt_abi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every record begins with its common bytes and the address of its name.
const char *name_of(const rti_common *record)
{
    // Only the common bytes and the name pointer behind them are read, so the library record can
    // stand in for all the kinds passed here. A record kind that kept its name at another place
    // would be misread without any error.
    return reinterpret_cast<const rtin_library *>(record)->name;
}

// Copies the record addresses up to the null entry that ends the array. No stored count is
// consulted, so an array without its terminator would be read past its end. The records themselves
// stay where the model keeps them.
std::vector<const rti_common *> children_of(const rti_common *const *array)
{
    std::vector<const rti_common *> out;
    for (; *array != nullptr; ++array)
        out.push_back(*array);
    return out;
}

// Serves entities (their ports) and architectures (their items) alike. The block's nbr_child is
// left out of it on purpose of comparison: tests can then check the stored count against the
// number found by walking to the terminator.
std::vector<const rti_common *> children_of(const rtin_block_filename &block)
{
    return children_of(block.children);
}

// An unchecked cast: the caller must already know from the kind that the record is a port, a
// signal or a constant, since the type, loc and linecol fields are read through it.
const rtin_object &object(const rti_common *record)
{
    return *reinterpret_cast<const rtin_object *>(record);
}

// Valid only when the object's type has kind RTIK_SUBTYPE_ARRAY. A scalar's type is another kind
// of record, and reading a layout address out of it would be meaningless, so callers test the kind
// first, as width_of does.
const rt_layout &layout_of(const rtin_object &obj)
{
    const auto *subtype = reinterpret_cast<const rtin_subtype_composite *>(obj.type);
    return *static_cast<const rt_layout *>(subtype->layout);
}

// Number of scalar signals an object stands for: 28 for a vector, 1 otherwise.
uint32_t width_of(const rtin_object &obj)
{
    // The length comes from the bounds in the model's own layout: count gives 28, while clk or
    // etat_cr gives 1 without a layout being touched.
    return obj.type->kind == RTIK_SUBTYPE_ARRAY ? layout_of(obj).bounds.length : 1;
}

// One design unit: the addresses of the model's records for it, next to the names and kinds the
// tests expect to find there. The expected lists are written by hand, so a change of a port or an
// architecture item must be repeated here.
struct Unit {
    const char *name;
    const rtin_block_filename *entity;
    const rtin_block_filename *arch;
    const uint32_t *instance_size;
    std::vector<std::string> ports;                   // port names, declaration order
    std::vector<std::pair<std::string, int>> items;   // architecture children: name, kind
};

// The order matters in one place: the walk through the hierarchy starts at element 0, which must
// remain the testbench. The table is static, so the addresses of its elements, which
// unit_of_entity returns and the walk stores, stay valid between calls.
const std::vector<Unit> &units()
{
    static const std::vector<Unit> all = {
        {"lumivex_tb",
         &work__lumivex_tb__RTI,
         &work__lumivex_tb__ARCH__arch_lumivex_tb__RTI,
         &work__lumivex_tb__LASTARCH__INSTSIZE,
         {},
         {{"btn1", RTIK_SIGNAL},
          {"btn2", RTIK_SIGNAL},
          {"btn_n", RTIK_SIGNAL},
          {"led1", RTIK_SIGNAL},
          {"led2", RTIK_SIGNAL},
          {"led3", RTIK_SIGNAL},
          {"clk", RTIK_SIGNAL},
          {"clk_period", RTIK_CONSTANT},
          {"lumivex_0", RTIK_INSTANCE},
          {"clk_process", RTIK_PROCESS},
          {"stimuli", RTIK_PROCESS}}},
        {"lumivex",
         &work__lumivex__RTI,
         &work__lumivex__ARCH__arch_lumivex__RTI,
         &work__lumivex__LASTARCH__INSTSIZE,
         {"clk", "btn_n", "btn1", "btn2", "led1", "led2", "led3"},
         {{"reset", RTIK_SIGNAL},
          {"ce", RTIK_SIGNAL},
          {"raz", RTIK_SIGNAL},
          {"count", RTIK_SIGNAL},
          {"P0", RTIK_PROCESS},
          {"compteur_base0", RTIK_INSTANCE},
          {"me0", RTIK_INSTANCE}}},
        {"compteur_base",
         &work__compteur_base__RTI,
         &work__compteur_base__ARCH__arch_compteur_base__RTI,
         &work__compteur_base__LASTARCH__INSTSIZE,
         {"clk", "reset", "ce", "raz", "count"},
         {{"count_int", RTIK_SIGNAL}, {"P0", RTIK_PROCESS}, {"P1", RTIK_PROCESS}}},
        {"me",
         &work__me__RTI,
         &work__me__ARCH__arch_me__RTI,
         &work__me__LASTARCH__INSTSIZE,
         {"clk", "reset", "count", "led1", "led2", "led3", "ce", "raz"},
         {{"etat_me", RTIK_TYPE_E8},
          {"etat_cr", RTIK_SIGNAL},
          {"etat_sv", RTIK_SIGNAL},
          {"P0", RTIK_PROCESS},
          {"P1", RTIK_PROCESS}}},
    };
    return all;
}

// Identifies the entity by the address of its record, not by its name, so an instance that refers
// to a copy with the same name is not accepted. Returns null when the table has no such entity;
// the caller must check.
const Unit *unit_of_entity(const rti_common *entity)
{
    for (const Unit &unit : units())
        if (&unit.entity->common == entity)
            return &unit;
    return nullptr;
}

TEST(ModelTypeInformation, UnitsListTheirPortsAndItemsInSourceOrder)
{
    // The ASSERT checks below leave the whole test, so after a wrong number of children the units
    // further down the table are not examined.
    for (const Unit &unit : units()) {
        SCOPED_TRACE(unit.name);
        EXPECT_STREQ(name_of(&unit.entity->common), unit.name);
        EXPECT_EQ(unit.entity->common.kind, RTIK_ENTITY);
        EXPECT_EQ(unit.arch->common.kind, RTIK_ARCHITECTURE);
        EXPECT_EQ(unit.entity->parent, &work__RTI.common);
        EXPECT_EQ(unit.arch->parent, &unit.entity->common);
        // Entity and architecture both sit at offset 0 of the instance record; the places of ports
        // and items are counted from that same start.
        EXPECT_EQ(unit.entity->loc, 0u);
        EXPECT_EQ(unit.arch->loc, 0u);

        const auto ports = children_of(*unit.entity);
        // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(ports.size(), unit.ports.size());
        // Compares the stored count with the number of entries before the null terminator; the two
        // are kept separately in the model and must agree.
        EXPECT_EQ(unit.entity->nbr_child, ports.size());
        for (size_t i = 0; i < ports.size(); ++i) {
            EXPECT_EQ(ports[i]->kind, RTIK_PORT) << unit.ports[i];
            // The std::string on the right makes this a comparison of text; two plain character
            // pointers would be compared by address.
            EXPECT_EQ(name_of(ports[i]), unit.ports[i]);
        }

        const auto items = children_of(*unit.arch);
        ASSERT_EQ(items.size(), unit.items.size());
        EXPECT_EQ(unit.arch->nbr_child, items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(name_of(items[i]), unit.items[i].first);
            EXPECT_EQ(items[i]->kind, unit.items[i].second) << unit.items[i].first;
        }
    }
}

// Walks down from the testbench through each instance's entity, as the runtime does, and counts
// what the elaboration will create.
TEST(ModelTypeInformation, WalkFromTheTestbenchReachesEveryUnitOnce)
{
    struct Level {
        const Unit *unit;
        std::string path;
    };
    // Instances still to be entered, used as a stack. The testbench has the empty path, so a
    // child's path begins with a slash, as in /lumivex_0.
    std::vector<Level> pending = {{&units()[0], ""}};
    std::vector<std::string> instance_paths;
    uint32_t signals = 0;
    uint32_t processes = 0;

    while (!pending.empty()) {
        // A copy is needed: pop_back destroys the element, and the push_back further down may move
        // the rest.
        const Level level = pending.back();
        pending.pop_back();
        for (const rti_common *item : children_of(*level.unit->arch)) {
            switch (item->kind) {
            case RTIK_SIGNAL:
                // Only architecture items are visited, so a port adds nothing here: its signal is
                // counted once, where it is declared, and not again at each level it passes
                // through.
                signals += width_of(object(item));
                break;
            case RTIK_PROCESS: {
                ++processes;
                const auto *process = reinterpret_cast<const rtin_block *>(item);
                EXPECT_EQ(process->parent, &level.unit->arch->common) << name_of(item);
                EXPECT_EQ(process->nbr_child, 0u);
                // A process without children still has an array, holding just the terminator.
                EXPECT_EQ(process->children[0], nullptr);
                break;
            }
            case RTIK_INSTANCE: {
                const auto *instance = reinterpret_cast<const rtin_instance *>(item);
                EXPECT_EQ(instance->parent, &level.unit->arch->common) << name_of(item);
                const Unit *child = unit_of_entity(instance->instance);
                // Ends the test before a null child can be pushed and dereferenced in a later
                // round.
                ASSERT_NE(child, nullptr) << "instance " << name_of(item) << " names no entity";
                const std::string path = level.path + "/" + name_of(item);
                // Paths are recorded when an instance is found, not when it is entered. The stack
                // enters me0 before compteur_base0, yet the list keeps source order.
                instance_paths.push_back(path);
                pending.push_back({child, path});
                break;
            }
            default:
                break;
            }
        }
    }

    EXPECT_EQ(instance_paths, (std::vector<std::string>{"/lumivex_0", "/lumivex_0/compteur_base0",
                                                         "/lumivex_0/me0"}));
    // The testbench declares 7 scalars; lumivex has reset, ce and raz plus the 28 elements of
    // count, so 31; compteur_base has the 28 of count_int; me has etat_cr and etat_sv. 7 + 31 + 28
    // + 2 = 68.
    EXPECT_EQ(signals, 68u);
    // Two processes in the testbench, one in lumivex, two in compteur_base and two in me.
    EXPECT_EQ(processes, 7u);
}

TEST(ModelTypeInformation, RecordsCarryTheirSourcePositionsAndModes)
{
    // Expected header bytes and position of one record. The kind is part of the key: it decides
    // which list is searched and which structure the position is read from.
    struct Case {
        const char *unit;
        const char *name;
        int kind;
        uint8_t depth;
        uint8_t mode;
        uint32_t line;
        uint32_t column;
    };
    const Case cases[] = {
        {"lumivex_tb", "lumivex_tb", RTIK_ENTITY, 1, 0, 5, 8},
        {"lumivex_tb", "arch_lumivex_tb", RTIK_ARCHITECTURE, 1, 0, 8, 14},
        {"lumivex_tb", "btn1", RTIK_SIGNAL, 1, 0, 10, 12},
        {"lumivex_tb", "btn2", RTIK_SIGNAL, 1, 0, 10, 18},
        {"lumivex_tb", "btn_n", RTIK_SIGNAL, 1, 0, 10, 24},
        {"lumivex_tb", "led1", RTIK_SIGNAL, 1, 0, 10, 31},
        {"lumivex_tb", "led2", RTIK_SIGNAL, 1, 0, 10, 37},
        {"lumivex_tb", "led3", RTIK_SIGNAL, 1, 0, 10, 43},
        {"lumivex_tb", "clk", RTIK_SIGNAL, 1, 0, 10, 49},
        {"lumivex_tb", "clk_period", RTIK_CONSTANT, 1, 0, 11, 14},
        {"lumivex_tb", "lumivex_0", RTIK_INSTANCE, 1, 0, 14, 5},
        {"lumivex_tb", "clk_process", RTIK_PROCESS, 2, 0, 26, 5},
        {"lumivex_tb", "stimuli", RTIK_PROCESS, 2, 0, 35, 5},

        {"lumivex", "lumivex", RTIK_ENTITY, 1, 0, 84, 8},
        {"lumivex", "clk", RTIK_PORT, 1, RTI_MODE_IN, 85, 7},
        {"lumivex", "btn_n", RTIK_PORT, 1, RTI_MODE_IN, 85, 12},
        {"lumivex", "btn1", RTIK_PORT, 1, RTI_MODE_IN, 86, 17},
        {"lumivex", "btn2", RTIK_PORT, 1, RTI_MODE_IN, 86, 23},
        {"lumivex", "led1", RTIK_PORT, 1, RTI_MODE_OUT, 87, 17},
        {"lumivex", "led2", RTIK_PORT, 1, RTI_MODE_OUT, 87, 23},
        {"lumivex", "led3", RTIK_PORT, 1, RTI_MODE_OUT, 87, 29},
        {"lumivex", "arch_lumivex", RTIK_ARCHITECTURE, 1, 0, 91, 14},
        {"lumivex", "reset", RTIK_SIGNAL, 1, 0, 92, 8},
        {"lumivex", "ce", RTIK_SIGNAL, 1, 0, 92, 15},
        {"lumivex", "raz", RTIK_SIGNAL, 1, 0, 92, 19},
        {"lumivex", "count", RTIK_SIGNAL, 1, 0, 93, 8},
        {"lumivex", "P0", RTIK_PROCESS, 2, 0, 96, 1},
        {"lumivex", "compteur_base0", RTIK_INSTANCE, 1, 0, 98, 1},
        {"lumivex", "me0", RTIK_INSTANCE, 1, 0, 106, 1},

        {"compteur_base", "compteur_base", RTIK_ENTITY, 1, 0, 6, 8},
        {"compteur_base", "clk", RTIK_PORT, 1, RTI_MODE_IN, 8, 3},
        {"compteur_base", "reset", RTIK_PORT, 1, RTI_MODE_IN, 8, 8},
        {"compteur_base", "ce", RTIK_PORT, 1, RTI_MODE_IN, 8, 15},
        {"compteur_base", "raz", RTIK_PORT, 1, RTI_MODE_IN, 8, 19},
        {"compteur_base", "count", RTIK_PORT, 1, RTI_MODE_OUT, 9, 3},
        {"compteur_base", "arch_compteur_base", RTIK_ARCHITECTURE, 1, 0, 13, 14},
        {"compteur_base", "count_int", RTIK_SIGNAL, 1, 0, 14, 10},
        {"compteur_base", "P0", RTIK_PROCESS, 2, 0, 16, 3},
        {"compteur_base", "P1", RTIK_PROCESS, 2, 0, 32, 3},

        {"me", "me", RTIK_ENTITY, 1, 0, 39, 8},
        {"me", "clk", RTIK_PORT, 1, RTI_MODE_IN, 41, 9},
        {"me", "reset", RTIK_PORT, 1, RTI_MODE_IN, 41, 14},
        {"me", "count", RTIK_PORT, 1, RTI_MODE_IN, 42, 9},
        {"me", "led1", RTIK_PORT, 1, RTI_MODE_OUT, 43, 9},
        {"me", "led2", RTIK_PORT, 1, RTI_MODE_OUT, 43, 15},
        {"me", "led3", RTIK_PORT, 1, RTI_MODE_OUT, 43, 21},
        {"me", "ce", RTIK_PORT, 1, RTI_MODE_OUT, 43, 27},
        {"me", "raz", RTIK_PORT, 1, RTI_MODE_OUT, 43, 31},
        {"me", "arch_me", RTIK_ARCHITECTURE, 1, 0, 47, 14},
        {"me", "etat_cr", RTIK_SIGNAL, 1, 0, 49, 8},
        {"me", "etat_sv", RTIK_SIGNAL, 1, 0, 49, 17},
        {"me", "P0", RTIK_PROCESS, 2, 0, 52, 9},
        {"me", "P1", RTIK_PROCESS, 2, 0, 59, 1},
    };

    // Every record of a unit with a source position, found by name.
    auto find = [](const Unit &unit, const std::string &name, int kind) -> const rti_common * {
        // A unit's own entity and architecture are not in its child lists, so they are returned by
        // kind alone; the name is compared afterwards by the caller.
        if (kind == RTIK_ENTITY)
            return &unit.entity->common;
        if (kind == RTIK_ARCHITECTURE)
            return &unit.arch->common;
        // Ports hang under the entity, everything else under the architecture. This keeps the port
        // count of lumivex's children apart from the signal of that name.
        const auto list = children_of(kind == RTIK_PORT ? *unit.entity : *unit.arch);
        for (const rti_common *record : list)
            if (record->kind == kind && name == name_of(record))
                return record;
        return nullptr;
    };
    // The linecol field belongs to a different structure for each group of kinds, so the cast has
    // to follow the kind. A new kind in the table that is not an object needs its own case here.
    auto linecol = [](const rti_common *record) -> uint32_t {
        switch (record->kind) {
        case RTIK_ENTITY:
        case RTIK_ARCHITECTURE:
            return reinterpret_cast<const rtin_block_filename *>(record)->linecol;
        case RTIK_PROCESS:
            return reinterpret_cast<const rtin_block *>(record)->linecol;
        case RTIK_INSTANCE:
            return reinterpret_cast<const rtin_instance *>(record)->linecol;
        default:
            return object(record).linecol;
        }
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unit) + "." + c.name);
        const Unit *unit = nullptr;
        for (const Unit &u : units())
            if (std::strcmp(u.name, c.unit) == 0)
                unit = &u;
        // Catches a misspelt unit name in the table before the pointer is used.
        ASSERT_NE(unit, nullptr);
        const rti_common *record = find(*unit, c.name, c.kind);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(name_of(record), c.name);
        EXPECT_EQ(record->depth, c.depth);
        EXPECT_EQ(record->mode, c.mode);
        EXPECT_EQ(record->max_depth, 0);
        EXPECT_EQ(linecol(record), c.line * 256 + c.column);
    }
}

TEST(ModelTypeInformation, UnitsNameTheirSourceFiles)
{
    for (const Unit &unit : units()) {
        SCOPED_TRACE(unit.name);
        // The testbench names a source of its own, while the other three units share one; the line
        // numbers expected for them in the position test therefore belong to a single text.
        const char *expected = std::strcmp(unit.name, "lumivex_tb") == 0 ? "lumivex_tb" : "lumivex";
        EXPECT_STREQ(unit.entity->filename, expected);
        EXPECT_STREQ(unit.arch->filename, expected);
    }
}

// Bytes that an object occupies from its location on, as the model lays out its records: a port
// holds its handles then one value address; a signal its handles then its value bytes; an
// instance its two-word slot; a constant its 64-bit value. A process frame is at least one byte.
size_t extent_of(const rti_common *record)
{
    switch (record->kind) {
    case RTIK_PORT:
        // With 8-byte pointers a scalar port takes (1 + 1) * 8 = 16 bytes and the 28-element count
        // (28 + 1) * 8 = 232. The extra word is the single value address, whatever the width.
        return (width_of(object(record)) + 1) * sizeof(void *);
    case RTIK_SIGNAL:
        // Each element costs one handle and one value byte: with 8-byte pointers, 9 bytes for a
        // scalar and 28 * 9 = 252 for a vector. The result need not be a multiple of the word
        // size.
        return width_of(object(record)) * (sizeof(void *) + 1);
    case RTIK_CONSTANT:
        return sizeof(int64_t);
    case RTIK_INSTANCE:
        return 2 * sizeof(void *);
    default:
        return 1;
    }
}

uintptr_t location_of(const rti_common *record)
{
    // Processes and instances keep their location in structures of their own; the other kinds
    // passed here are objects. Entities and types must not be passed in.
    switch (record->kind) {
    case RTIK_PROCESS:
        return reinterpret_cast<const rtin_block *>(record)->loc;
    case RTIK_INSTANCE:
        return reinterpret_cast<const rtin_instance *>(record)->loc;
    default:
        return object(record).loc;
    }
}

TEST(ModelTypeInformation, LocationsLieInsideTheirInstanceRecordInOrder)
{
    // Two words come first in each instance record, so the first port, or the first item of a unit
    // without ports, cannot start before this offset.
    const size_t header = 2 * sizeof(void *);  // architecture reference, parent link
    for (const Unit &unit : units()) {
        SCOPED_TRACE(unit.name);
        const uint32_t size = *unit.instance_size;
        EXPECT_EQ(size % alignof(void *), 0u);

        // Ports: contiguous after the header, where the instantiation writes them.
        size_t next = header;
        for (const rti_common *port : children_of(*unit.entity)) {
            SCOPED_TRACE(name_of(port));
            // Equality, not a lower bound: a port's extent is a whole number of words, so no
            // padding is needed between ports. With 8-byte pointers lumivex has clk at 16, btn_n
            // at 32 and so on, and its ports end at 128.
            EXPECT_EQ(location_of(port), next);
            next += extent_of(port);
        }
        // The architecture's items: after the ports, in source order, without overlap.
        for (const rti_common *item : children_of(*unit.arch)) {
            if (item->kind == RTIK_TYPE_E8)
                continue;  // a type has no place in the record
            SCOPED_TRACE(name_of(item));
            const uintptr_t loc = location_of(item);
            // A gap is allowed here because a signal can end between words. With 8-byte pointers,
            // a scalar at 128 ends at 137, and the next signal can start at 144 at the earliest.
            EXPECT_GE(loc, next);
            EXPECT_LE(loc + extent_of(item), size);
            if (item->kind != RTIK_PROCESS) {
                EXPECT_EQ(loc % alignof(void *), 0u) << "handles, slots and times are word-aligned";
            } else if (unit.arch == &work__lumivex_tb__ARCH__arch_lumivex_tb__RTI) {
                // Alignment is required of the testbench's process frames only. For processes of
                // the other units just the order and the one-byte minimum are checked.
                EXPECT_EQ(loc % alignof(int32_t), 0u) << "a wait frame starts with its state";
            }
            // Continues from the actual location, so padding before this item is carried along and
            // an overlap with the following one is noticed.
            next = loc + extent_of(item);
        }
        EXPECT_LE(next, size);
    }
}

TEST(ModelTypeInformation, VectorsAreTwentySevenDowntoZero)
{
    struct Case {
        const char *unit;
        const char *name;
        const rti_common *base;
    };
    // Lists each vector object of the design with the type its subtype must be based on. count_int
    // is the only one based on unsigned; the others are std_logic_vector.
    const Case cases[] = {
        {"lumivex", "count", &ieee__std_logic_1164__std_logic_vector__RTI.common},
        {"compteur_base", "count", &ieee__std_logic_1164__std_logic_vector__RTI.common},
        {"compteur_base", "count_int", &ieee__numeric_std__unsigned__RTI.common},
        {"me", "count", &ieee__std_logic_1164__std_logic_vector__RTI.common},
    };
    uint32_t vectors_found = 0;
    for (const Unit &unit : units()) {
        auto objects = children_of(*unit.entity);
        for (const rti_common *item : children_of(*unit.arch))
            objects.push_back(item);
        for (const rti_common *record : objects) {
            // Processes, instances and types are not objects and have no type field to read, so
            // they must be skipped before the cast.
            if (record->kind != RTIK_PORT && record->kind != RTIK_SIGNAL &&
                record->kind != RTIK_CONSTANT)
                continue;
            const rtin_object &obj = object(record);
            if (obj.type->kind != RTIK_SUBTYPE_ARRAY)
                continue;
            SCOPED_TRACE(std::string(unit.name) + "." + obj.name);
            const Case *expected = nullptr;
            for (const Case &c : cases)
                if (std::strcmp(c.unit, unit.name) == 0 && std::strcmp(c.name, obj.name) == 0)
                    expected = &c;
            // Together with the final count this checks both ways: a vector in the model that the
            // table lacks fails here, and a table entry without a vector leaves vectors_found too
            // small.
            ASSERT_NE(expected, nullptr) << "unexpected vector";
            ++vectors_found;

            const auto *subtype = reinterpret_cast<const rtin_subtype_composite *>(obj.type);
            EXPECT_EQ(subtype->common.depth, 0);
            EXPECT_EQ(subtype->common.mode, RTI_TYPE_ANONYMOUS);
            EXPECT_EQ(subtype->name, nullptr);
            // Base types are compared by address, so the subtype must refer to the library's own
            // record.
            EXPECT_EQ(subtype->basetype, expected->base);
            const rt_layout &layout = layout_of(obj);
            EXPECT_EQ(layout.value_size, 28u);
            // A value takes one byte per element, a signal one pointer per element: 28 against 224
            // bytes where pointers have 8 bytes.
            EXPECT_EQ(layout.signal_size, 28u * sizeof(void *));
            EXPECT_EQ(layout.bounds.left, 27);
            EXPECT_EQ(layout.bounds.right, 0);
            EXPECT_EQ(layout.bounds.dir, RT_DIR_DOWNTO);
            EXPECT_EQ(layout.bounds.length, 28u);
        }
    }
    EXPECT_EQ(vectors_found, std::size(cases));
}

TEST(ModelTypeInformation, ScalarObjectsHaveThePlatformTypes)
{
    for (const Unit &unit : units()) {
        auto objects = children_of(*unit.entity);
        for (const rti_common *item : children_of(*unit.arch))
            objects.push_back(item);
        for (const rti_common *record : objects) {
            if (record->kind != RTIK_PORT && record->kind != RTIK_SIGNAL &&
                record->kind != RTIK_CONSTANT)
                continue;
            const rtin_object &obj = object(record);
            if (obj.type->kind == RTIK_SUBTYPE_ARRAY)
                continue;
            SCOPED_TRACE(std::string(unit.name) + "." + obj.name);
            // These names occur only in me, which is what makes it right to take the first
            // architecture item as their type below: there it is etat_me. If another item were
            // declared before the type, that index would have to change.
            const bool state = std::strcmp(obj.name, "etat_cr") == 0 ||
                               std::strcmp(obj.name, "etat_sv") == 0;
            const rti_common *expected =
                record->kind == RTIK_CONSTANT ? &std__standard__time__RTI.common
                : state ? children_of(*unit.arch)[0]
                        : &ieee__std_logic_1164__std_logic__RTI.common;
            // Both sides are record addresses; a separate record with the same content would fail.
            EXPECT_EQ(obj.type, expected);
        }
    }
}

TEST(ModelTypeInformation, StateTypeListsItsLiteralsInCodeOrder)
{
    // Relies on the type being the first item of the architecture; the kind check that follows
    // confirms the cast.
    const auto *type =
        reinterpret_cast<const rtin_type_enum *>(children_of(work__me__ARCH__arch_me__RTI)[0]);
    EXPECT_EQ(type->common.kind, RTIK_TYPE_E8);
    EXPECT_EQ(type->common.depth, 0);
    EXPECT_STREQ(type->name, "etat_me");
    // Protects the loop below from reading past the end of names.
    ASSERT_EQ(type->nbr, 4u);
    // The position in this list is the literal's code, from 0 for init to 3 for led_3.
    const char *expected[] = {"init", "led_1", "led_2", "led_3"};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(type->names[i], expected[i]) << "code " << i;
}

// Reads a constant operand as an unsigned number, its first element the most significant bit;
// -1 when an element is neither '0' nor '1'.
int64_t decode(const uint8_t *data, uint32_t length)
{
    int64_t value = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Any other std_logic value, such as 'U' or 'X', makes the whole operand unreadable. As no
        // expected value is negative, -1 cannot pass for a correct result.
        if (data[i] != STD_0 && data[i] != STD_1)
            return -1;
        // Each step doubles what was read so far and adds the new bit: the elements 1, 0, 1 give
        // 1, then 2, then 5. The 28 elements used here stay far below the limit of int64_t.
        value = value * 2 + (data[i] == STD_1 ? 1 : 0);
    }
    return value;
}

TEST(ModelConstants, ThresholdsAndAllOnesReadAsTheirNumbers)
{
    struct Case {
        const char *name;
        const uint8_t *data;
        const rt_layout *layout;
        int64_t value;
    };
    const Case cases[] = {
        {"led_1 threshold", work__me__ARCH__arch_me__P1__U0__DATA,
         &work__me__ARCH__arch_me__P1__U0__STL, 12000},
        {"led_2 threshold", work__me__ARCH__arch_me__P1__U1__DATA,
         &work__me__ARCH__arch_me__P1__U1__STL, 24000},
        {"led_3 threshold", work__me__ARCH__arch_me__P1__U2__DATA,
         &work__me__ARCH__arch_me__P1__U2__STL, 36000},
        {"all ones", work__compteur_base__ARCH__arch_compteur_base__P0__U0__DATA,
         &work__compteur_base__ARCH__arch_compteur_base__P0__U0__STL, (int64_t{1} << 28) - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The operands run from 0 up to 27, unlike the signals, which run from 27 down to 0. In
        // both the leftmost element is the most significant, so element 0 here corresponds to
        // element 27 of count.
        EXPECT_EQ(c.layout->bounds.left, 0);
        EXPECT_EQ(c.layout->bounds.right, 27);
        EXPECT_EQ(c.layout->bounds.dir, RT_DIR_TO);
        // Must hold before decode, which reads as many bytes as the layout says and cannot tell
        // where the data ends.
        ASSERT_EQ(c.layout->bounds.length, 28u);
        EXPECT_EQ(decode(c.data, c.layout->bounds.length), c.value);
    }
}

TEST(ModelRoots, LibrariesFlagsAndPackageSlots)
{
    struct Case {
        const rtin_library *library;
        const char *name;
        uint8_t depth;
    };
    // The depths differ: std is expected at 0, ieee and work at 1.
    const Case cases[] = {{&std__RTI, "std", 0}, {&ieee__RTI, "ieee", 1}, {&work__RTI, "work", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.library->common.kind, RTIK_LIBRARY);
        EXPECT_EQ(c.library->common.depth, c.depth);
        EXPECT_STREQ(c.library->name, c.name);
    }

    EXPECT_STREQ(__rt_flag_string, "93iT-");
    // The testbench entity has no ports, so its count is 0 and its child array consists of the
    // terminator alone, which children_of turns into an empty list.
    EXPECT_EQ(work__lumivex_tb__RTI.nbr_child, 0u);
    EXPECT_EQ(work__lumivex_tb__RTI.children[0], nullptr);
    // The loop takes the number of slots from the array's declared size, not from a terminator,
    // since null is the expected content of each slot. It holds only while nothing run earlier in
    // the same process has filled one.
    for (const rti_common *slot : __rt_top_RTIARRAY)
        EXPECT_EQ(slot, nullptr) << "no package registers before the elaboration";
}

}  // namespace
