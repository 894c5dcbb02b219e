// The elaboration unit: binds the top unit lumivex_tb to the runtime. It holds the entry that
// builds the whole model, the flag string, the libraries and package slots, and the binding of
// every entity to its last analysed architecture.
#include "../circuit/instance_records.h"
#include "../circuit/model_units.h"
#include "rt_abi.h"
#include "testbench_record.h"

/* ---------------------------------------------------------------------------------------------
 * What the runtime reads before and during the elaboration.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char __rt_flag_string[] = "93iT-";

// Package slots, filled in registration order: standard, std_logic_1164, numeric_std.
extern "C" {
const rti_common *__rt_top_RTIARRAY[3] = {nullptr, nullptr, nullptr};
}

extern "C" const char std__RTISTR[] = "std";
extern "C" const char ieee__RTISTR[] = "ieee";
extern "C" const char work__RTISTR[] = "work";
extern "C" const rtin_library std__RTI = {{RTIK_LIBRARY, 0, 0, 0}, std__RTISTR};
extern "C" const rtin_library ieee__RTI = {{RTIK_LIBRARY, 1, 0, 0}, ieee__RTISTR};
extern "C" const rtin_library work__RTI = {{RTIK_LIBRARY, 1, 0, 0}, work__RTISTR};

/* ---------------------------------------------------------------------------------------------
 * The testbench's entity and architecture records.
 * ------------------------------------------------------------------------------------------- */
static const char testbench_source_file[] = "lumivex_tb";

extern "C" const char work__lumivex_tb__RTISTR[] = "lumivex_tb";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__RTISTR[] = "arch_lumivex_tb";

extern "C" const rti_common *const work__lumivex_tb__RTIARRAY[] = {nullptr};
extern "C" const rtin_block_filename work__lumivex_tb__RTI = {
    {RTIK_ENTITY, 1, 0, 0}, work__lumivex_tb__RTISTR, 0, RTI_LINECOL(5, 8), &work__RTI.common, 0,
    work__lumivex_tb__RTIARRAY, testbench_source_file};

extern "C" const rtin_block_filename work__lumivex_tb__ARCH__arch_lumivex_tb__RTI = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__RTISTR, 0,
    RTI_LINECOL(8, 14), &work__lumivex_tb__RTI.common, 11,
    work__lumivex_tb__ARCH__arch_lumivex_tb__RTIARRAY, testbench_source_file};

/* ---------------------------------------------------------------------------------------------
 * Record sizes of the architectures that the entities are bound to.
 * ------------------------------------------------------------------------------------------- */
extern "C" const uint32_t work__lumivex_tb__LASTARCH__INSTSIZE = sizeof(model::TestbenchRecord);
extern "C" const uint32_t work__lumivex__LASTARCH__INSTSIZE = sizeof(model::LumivexRecord);
extern "C" const uint32_t work__compteur_base__LASTARCH__INSTSIZE = sizeof(model::CounterRecord);
extern "C" const uint32_t work__me__LASTARCH__INSTSIZE = sizeof(model::MeRecord);

/* ---------------------------------------------------------------------------------------------
 * The testbench entity's own steps: it has no ports, no generics and no statements.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex_tb__PKG_ELAB(void)
{
    if (ieee__std_logic_1164__ELABORATED == 0)
        ieee__std_logic_1164__ELAB_BODY();
}

extern "C" void work__lumivex_tb__DECL_ELAB(void *) {}
extern "C" void work__lumivex_tb__STMT_ELAB(void *) {}

/* ---------------------------------------------------------------------------------------------
 * Default configurations: no architecture of the model has anything to configure.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex_tb__ARCH__arch_lumivex_tb__DEFAULT_CONFIG(void *) {}
extern "C" void work__lumivex__ARCH__arch_lumivex__DEFAULT_CONFIG(void *) {}
extern "C" void work__compteur_base__ARCH__arch_compteur_base__DEFAULT_CONFIG(void *) {}
extern "C" void work__me__ARCH__arch_me__DEFAULT_CONFIG(void) {}

/* ---------------------------------------------------------------------------------------------
 * Binding glue: each entity is bound to its last analysed (and only) architecture.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex_tb__LASTARCH__DECL_ELAB(void *instance)
{
    work__lumivex_tb__ARCH__arch_lumivex_tb__DECL_ELAB(instance);
}
extern "C" void work__lumivex_tb__LASTARCH__STMT_ELAB(void *instance)
{
    work__lumivex_tb__ARCH__arch_lumivex_tb__STMT_ELAB(instance);
}
extern "C" void work__lumivex_tb__LASTARCH__DEFAULT_CONFIG(void *instance)
{
    work__lumivex_tb__ARCH__arch_lumivex_tb__DEFAULT_CONFIG(instance);
}

extern "C" void work__lumivex__LASTARCH__DECL_ELAB(void *instance)
{
    work__lumivex__ARCH__arch_lumivex__DECL_ELAB(instance);
}
extern "C" void work__lumivex__LASTARCH__STMT_ELAB(void *instance)
{
    work__lumivex__ARCH__arch_lumivex__STMT_ELAB(instance);
}
extern "C" void work__lumivex__LASTARCH__DEFAULT_CONFIG(void *instance)
{
    work__lumivex__ARCH__arch_lumivex__DEFAULT_CONFIG(instance);
}

extern "C" void work__compteur_base__LASTARCH__DECL_ELAB(void *instance)
{
    work__compteur_base__ARCH__arch_compteur_base__DECL_ELAB(instance);
}
extern "C" void work__compteur_base__LASTARCH__STMT_ELAB(void *instance)
{
    work__compteur_base__ARCH__arch_compteur_base__STMT_ELAB(instance);
}
extern "C" void work__compteur_base__LASTARCH__DEFAULT_CONFIG(void *instance)
{
    work__compteur_base__ARCH__arch_compteur_base__DEFAULT_CONFIG(instance);
}

extern "C" void work__me__LASTARCH__DECL_ELAB(void *instance)
{
    work__me__ARCH__arch_me__DECL_ELAB(instance);
}
extern "C" void work__me__LASTARCH__STMT_ELAB(void *instance)
{
    work__me__ARCH__arch_me__STMT_ELAB(instance);
}
extern "C" void work__me__LASTARCH__DEFAULT_CONFIG(void *)
{
    work__me__ARCH__arch_me__DEFAULT_CONFIG();
}

/* ---------------------------------------------------------------------------------------------
 * The elaboration entry, called once by the runtime. Its order is fixed by what each step needs:
 *  1. the package-slot array is handed over before the first package registers, so standard
 *     takes slot 0, std_logic_1164 slot 1 and numeric_std (through the counter) slot 2;
 *  2. the generic overrides need the registered top and precede every declaration;
 *  3. the circuit is elaborated inside the testbench's declarations, so its processes are
 *     registered before the testbench's two.
 * ------------------------------------------------------------------------------------------- */
extern "C" void __rt_ELABORATE(void)
{
    auto *testbench =
        static_cast<model::TestbenchRecord *>(__rt_malloc0(work__lumivex_tb__LASTARCH__INSTSIZE));
    testbench->header.parent_link = nullptr;
    __rt_rti_add_top(3, __rt_top_RTIARRAY, &work__lumivex_tb__ARCH__arch_lumivex_tb__RTI.common,
                     testbench);
    __rt_rti_add_package(&std__standard__RTI.common);
    work__lumivex_tb__PKG_ELAB();
    __rt_init_top_generics();
    work__lumivex_tb__ARCH__arch_lumivex_tb__DECL_ELAB(testbench);
    work__lumivex_tb__ARCH__arch_lumivex_tb__STMT_ELAB(testbench);
    work__lumivex_tb__ARCH__arch_lumivex_tb__DEFAULT_CONFIG(testbench);
}
