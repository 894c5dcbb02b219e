// Once-only elaboration of std_logic_1164 and numeric_std into the package slots of a top
// registered with the kernel, and the links of the packages' type information records.
#include <gtest/gtest.h>

#include <string>

#include "abi/rt_abi.h"
#include "command_line.h"
#include "kernel.h"

namespace {

// Two tests cover the package side of the ABI. The first drives the ELAB_BODY entry points in
// several orders against a real kernel and compares the slot array that they fill; the second
// reads the constant type information records and needs no kernel. The ELABORATED flags are global
// and outlive a kernel, so the first test clears them for each case, then creates the kernel, adds
// the top with its slots, registers standard, and only then makes the calls of the case.
const rti_common *const no_children[] = {nullptr};
const rtin_block_filename fixture_architecture = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, "fixture", 0, RTI_LINECOL(1, 1), nullptr, 0, no_children, "fixture"};

TEST(PackageElaboration, EachPackageRegistersOnce)
{
    const rti_common *const standard = &std__standard__RTI.common;
    const rti_common *const std_logic = &ieee__std_logic_1164__RTI.common;
    const rti_common *const numeric = &ieee__numeric_std__RTI.common;
    struct Case {
        const char *name;
        std::vector<void (*)()> calls;             // after standard has registered
        std::vector<const rti_common *> slots;     // expected contents, standard first
    };
    const Case cases[] = {
        {"numeric_std alone elaborates std_logic_1164 first",
         {ieee__numeric_std__ELAB_BODY},
         {standard, std_logic, numeric}},
        {"std_logic_1164, then numeric_std",
         {ieee__std_logic_1164__ELAB_BODY, ieee__numeric_std__ELAB_BODY},
         {standard, std_logic, numeric}},
        {"repeated calls register nothing more",
         {ieee__std_logic_1164__ELAB_BODY, ieee__std_logic_1164__ELAB_BODY, ieee__numeric_std__ELAB_BODY,
          ieee__numeric_std__ELAB_BODY, ieee__std_logic_1164__ELAB_BODY},
         {standard, std_logic, numeric}},
        {"std_logic_1164 alone", {ieee__std_logic_1164__ELAB_BODY, ieee__std_logic_1164__ELAB_BODY},
         {standard, std_logic}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program: no package elaborated yet.
        ieee__std_logic_1164__ELABORATED = 0;
        ieee__numeric_std__ELABORATED = 0;
        // Created before the first ABI call and destroyed at the end of the iteration, so the
        // package count checked below belongs to this case alone.
        rt::Kernel kernel{rt::RunOptions{}};
        const rti_common *slots[5] = {};  // two spare slots catch a registration too many
        // The top announces 3 slots although the array holds 5, so entries 3 and 4 must still be
        // null afterwards.
        __rt_rti_add_top(3, slots, &fixture_architecture.common, nullptr);
        // standard is registered by hand and takes slot 0; the ELAB_BODY calls then append behind
        // it.
        __rt_rti_add_package(standard);
        for (auto call : c.calls)
            call();
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(slots[i], i < c.slots.size() ? c.slots[i] : nullptr) << "slot " << i;
        EXPECT_EQ(kernel.packages().size(), c.slots.size());
        EXPECT_EQ(ieee__std_logic_1164__ELABORATED, 1);
        // Three expected slots mark the cases that call numeric_std; in the remaining case its
        // flag must stay 0.
        EXPECT_EQ(ieee__numeric_std__ELABORATED, c.slots.size() == 3 ? 1 : 0);
    }
}

// The runtime walks from the packages to their libraries and from the model's signals to
// std_logic and its literals; these links must hold.
TEST(PackageRecords, LinksAndLiterals)
{
    struct Case {
        const rtin_block_filename &package;
        const char *name;
        const rti_common *parent;
    };
    const Case packages[] = {
        {std__standard__RTI, "standard", &std__RTI.common},
        {ieee__std_logic_1164__RTI, "std_logic_1164", &ieee__RTI.common},
        {ieee__numeric_std__RTI, "numeric_std", &ieee__RTI.common},
    };
    for (const Case &c : packages) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.package.common.kind, RTIK_PACKAGE);
        EXPECT_STREQ(c.package.name, c.name);
        EXPECT_EQ(c.package.parent, c.parent);
        // An ASSERT, because the lines below index the array and a null pointer would crash the
        // whole test program.
        ASSERT_NE(c.package.children, nullptr);
        EXPECT_EQ(c.package.children[c.package.nbr_child], nullptr);  // closing null address
        for (uint32_t i = 0; i < c.package.nbr_child; ++i)
            EXPECT_NE(c.package.children[i], nullptr);
    }

    const rtin_type_enum &ulogic = ieee__std_logic_1164__std_ulogic__RTI;
    EXPECT_EQ(ulogic.common.kind, RTIK_TYPE_E8);
    const char *const expected_literals[] = {"'U'", "'X'", "'0'", "'1'", "'Z'", "'W'", "'L'", "'H'", "'-'"};
    // An ASSERT, because the loop reads names[0] to names[8] and a shorter table would be read
    // past its end.
    ASSERT_EQ(ulogic.nbr, 9u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_STREQ(ulogic.names[i], expected_literals[i]) << "code " << i;

    EXPECT_EQ(ieee__std_logic_1164__std_logic__RTI.common.kind, RTIK_SUBTYPE_SCALAR);
    EXPECT_STREQ(ieee__std_logic_1164__std_logic__RTI.name, "std_logic");
    // std_logic is a subtype: its record carries no literals here but leads to those of std_ulogic
    // through this pointer.
    EXPECT_EQ(ieee__std_logic_1164__std_logic__RTI.basetype, &ulogic.common);

    // Both vector types must point to the very same element record; an equal copy at another
    // address would fail.
    for (const rtin_type_array *array : {&ieee__std_logic_1164__std_logic_vector__RTI, &ieee__numeric_std__unsigned__RTI}) {
        SCOPED_TRACE(array->name);
        EXPECT_EQ(array->common.kind, RTIK_TYPE_ARRAY);
        EXPECT_EQ(array->element, &ieee__std_logic_1164__std_logic__RTI.common);
    }

    EXPECT_EQ(std__standard__time__RTI.common.kind, RTIK_SUBTYPE_SCALAR);
    EXPECT_STREQ(std__standard__time__RTI.name, "time");
    // The record of time has a subtype kind, so the representation, P64, is found one step
    // further, on its base type. natural works the same way with I32.
    EXPECT_EQ(std__standard__time__RTI.basetype->kind, RTIK_TYPE_P64);
    EXPECT_STREQ(std__standard__natural__RTI.name, "natural");
    EXPECT_EQ(std__standard__natural__RTI.basetype->kind, RTIK_TYPE_I32);
}

}  // namespace
