/* The contract between the compiled model and the simulation runtime: every C-linkage name that
 * one side defines and the other calls, and every record whose layout both sides read.
 * Changing a field order or a signature here breaks the model's compiled form. */
#ifndef LUMIVEX_RT_ABI_H
#define LUMIVEX_RT_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * Time: a signed count of femtoseconds. The largest value means "never".
 * ------------------------------------------------------------------------------------------- */
typedef int64_t rt_time;
#define RT_TIME_HIGH INT64_MAX

/* ---------------------------------------------------------------------------------------------
 * Run-time type information. Every record starts with rti_common and the address of its name;
 * the fields that follow depend on the kind. All records are constant data that live for the
 * whole program; the runtime only reads them.
 * ------------------------------------------------------------------------------------------- */
enum {
    RTIK_TOP = 0,
    RTIK_LIBRARY = 1,
    RTIK_PACKAGE = 2,
    RTIK_ENTITY = 4,
    RTIK_ARCHITECTURE = 5,
    RTIK_PROCESS = 6,
    RTIK_INSTANCE = 12,
    RTIK_CONSTANT = 13,
    RTIK_SIGNAL = 16,
    RTIK_PORT = 18,
    RTIK_TYPE_E8 = 25,
    RTIK_TYPE_I32 = 27,
    RTIK_TYPE_P64 = 30,
    RTIK_TYPE_ARRAY = 33,
    RTIK_SUBTYPE_SCALAR = 37,
    RTIK_SUBTYPE_ARRAY = 38
};

/* Object mode byte: low four bits the signal mode, bits 4-5 the signal kind, bit 6 activity. */
enum {
    RTI_MODE_PLAIN = 0,
    RTI_MODE_LINKAGE = 1,
    RTI_MODE_BUFFER = 2,
    RTI_MODE_OUT = 3,
    RTI_MODE_INOUT = 4,
    RTI_MODE_IN = 5,
    RTI_MODE_MASK = 0x0f,
    RTI_KIND_MASK = 0x30,
    RTI_HAS_ACTIVE = 0x40
};

/* Type record mode byte. */
enum { RTI_TYPE_COMPLEX = 1, RTI_TYPE_ANONYMOUS = 2 };

/* Array direction byte. */
enum { RT_DIR_TO = 0, RT_DIR_DOWNTO = 1 };

typedef struct rti_common {
    uint8_t kind;      /* one of RTIK_* */
    uint8_t depth;     /* nesting level of the place the record opens or lies in */
    uint8_t mode;      /* object: signal mode, kind and activity; type: complex/anonymous bits */
    uint8_t max_depth; /* unused by the model: always 0 */
} rti_common;

/* Source position: line * 256 + column. */
#define RTI_LINECOL(line, col) ((uint32_t)(line) * 256u + (uint32_t)(col))

typedef struct rtin_library {
    rti_common common;
    const char *name;
} rtin_library;

/* Entities, architectures and packages. */
typedef struct rtin_block_filename {
    rti_common common;
    const char *name;
    uintptr_t loc;                    /* 0: objects lie relative to the instance record */
    uint32_t linecol;
    const rti_common *parent;         /* entity: its library; architecture: its entity */
    uint32_t nbr_child;
    const rti_common *const *children; /* nbr_child addresses, then a null address */
    const char *filename;             /* source file name */
} rtin_block_filename;

/* Processes. */
typedef struct rtin_block {
    rti_common common;
    const char *name;
    uintptr_t loc;                    /* offset of the process frame in the instance record */
    uint32_t linecol;
    const rti_common *parent;         /* the architecture */
    uint32_t nbr_child;
    const rti_common *const *children;
} rtin_block;

/* Component instances. */
typedef struct rtin_instance {
    rti_common common;
    const char *name;
    uint32_t linecol;
    uintptr_t loc;                    /* offset of the instance slot in the parent's record */
    const rti_common *parent;         /* the architecture that contains the instance */
    const rti_common *instance;       /* the child's entity record */
} rtin_instance;

/* Signals, ports and constants. */
typedef struct rtin_object {
    rti_common common;
    const char *name;
    uintptr_t loc;                    /* offset of the (first) handle, or of a constant's value */
    const rti_common *type;
    uint32_t linecol;
} rtin_object;

/* Enumeration types with one-byte values. */
typedef struct rtin_type_enum {
    rti_common common;
    const char *name;
    uint32_t nbr;                     /* number of literals */
    const char *const *names;         /* literal names in position order */
} rtin_type_enum;

/* Anonymous array subtypes: base type plus a layout record (rt_layout). */
typedef struct rtin_subtype_composite {
    rti_common common;
    const char *name;                 /* null for an anonymous subtype */
    const rti_common *basetype;
    const void *layout;               /* const rt_layout * */
} rtin_subtype_composite;

/* Platform records: scalar subtypes (std_logic, time, natural) and unbounded array types. */
typedef struct rtin_subtype_scalar {
    rti_common common;
    const char *name;
    const rti_common *basetype;
    const void *range;                /* rt_range_e8, rt_range_i32 or rt_range_i64 */
} rtin_subtype_scalar;

typedef struct rtin_type_scalar {     /* integer and physical base types */
    rti_common common;
    const char *name;
} rtin_type_scalar;

typedef struct rtin_type_array {
    rti_common common;
    const char *name;
    const rti_common *element;
    uint32_t nbr_dim;
    const rti_common *const *indexes;
} rtin_type_array;

typedef struct rt_range_e8 { uint8_t dir; uint8_t left; uint8_t right; uint32_t len; } rt_range_e8;
typedef struct rt_range_i32 { uint8_t dir; int32_t left; int32_t right; uint32_t len; } rt_range_i32;
typedef struct rt_range_i64 { uint8_t dir; int64_t left; int64_t right; uint64_t len; } rt_range_i64;

/* ---------------------------------------------------------------------------------------------
 * Array values passed to and from the standard packages.
 * ------------------------------------------------------------------------------------------- */
typedef struct rt_bounds {
    int32_t left;
    int32_t right;
    uint8_t dir;                      /* RT_DIR_TO or RT_DIR_DOWNTO */
    uint32_t length;
} rt_bounds;

/* Constant record of an array subtype. */
typedef struct rt_layout {
    uint32_t value_size;              /* bytes of one value of the subtype */
    uint32_t signal_size;             /* bytes of the handles of one signal of the subtype */
    rt_bounds bounds;
} rt_layout;

/* An array operand: one byte per element, the left element first. A function that returns an
 * array fills the caller's operand with data and bounds on the secondary stack. */
typedef struct rt_array {
    void *base;
    const rt_bounds *bounds;
} rt_array;

/* ---------------------------------------------------------------------------------------------
 * Signals. A handle is the address of the runtime's signal record; the model reads these leading
 * fields directly (driving value and activity flag for the assignment test, last value and event
 * flag in rising_edge), so their order and sizes are fixed. The runtime's own bookkeeping follows.
 * ------------------------------------------------------------------------------------------- */
typedef union rt_value {
    uint8_t e8;
    int32_t i32;
    int64_t i64;
    uint64_t raw;
} rt_value;

typedef struct rt_signal {
    rt_value driving_value;           /* value of the signal's driver(s) after the last update */
    rt_value last_value;              /* value before the last event */
    rt_time last_event;               /* time of the last event */
    rt_time last_active;              /* time of the last update */
    void *value_ptr;                  /* current value, in the declaring unit's instance record */
    uint8_t event;                    /* the signal had an event in the current cycle */
    uint8_t active;                   /* the signal was updated in the current cycle */
    uint8_t has_active;               /* every assignment must be reported (activity watched) */
} rt_signal;

/* ---------------------------------------------------------------------------------------------
 * Instance records. Each one begins with rt_instance_header; a parent holds an rt_instance_slot
 * for each child instance, at the offset that the instance's rtin_instance record gives (loc).
 * The model writes both during the elaboration; the runtime walks them to name signals and
 * processes. A child reaches its parent's record through its slot: the slot minus the loc.
 * ------------------------------------------------------------------------------------------- */
typedef struct rt_instance_slot {
    void *child;                      /* the child's instance record */
    const rti_common *instance_rti;   /* the instance's record (RTIK_INSTANCE) */
} rt_instance_slot;

typedef struct rt_instance_header {
    const rti_common *arch;           /* the architecture's record, written by its DECL_ELAB */
    rt_instance_slot *parent_link;    /* the parent's slot for this instance; null for the top */
} rt_instance_header;

#ifdef __cplusplus
#define RT_LAYOUT_CHECK(condition) static_assert(condition, #condition)
#else
#define RT_LAYOUT_CHECK(condition) _Static_assert(condition, #condition)
#endif
RT_LAYOUT_CHECK(offsetof(rt_instance_slot, child) == 0);
RT_LAYOUT_CHECK(offsetof(rt_instance_slot, instance_rti) == sizeof(void *));
RT_LAYOUT_CHECK(offsetof(rt_instance_header, arch) == 0);
RT_LAYOUT_CHECK(offsetof(rt_instance_header, parent_link) == sizeof(void *));
RT_LAYOUT_CHECK(sizeof(rt_instance_header) == 2 * sizeof(void *));
#undef RT_LAYOUT_CHECK

/* Resolution of a one-byte signal from its drivers' values. */
typedef uint8_t (*rt_resolver_e8)(void *instance, const uint8_t *values, uint32_t count);

/* A process body; called with the instance record given at its registration. */
typedef void (*rt_process_body)(void *instance);

/* The runtime's whole program: decodes argv, elaborates the model, runs it; returns the exit
 * status. The program's main calls it and nothing else. */
int rt_main(int argc, char **argv);

/* ---------------------------------------------------------------------------------------------
 * Defined by the model, read or called by the runtime.
 * ------------------------------------------------------------------------------------------- */
extern const char __rt_flag_string[];       /* "93iT-": checked before elaboration */
void __rt_ELABORATE(void);                  /* builds the whole model; called once */

extern const rtin_library std__RTI;          /* parents of the standard packages' records */
extern const rtin_library ieee__RTI;

/* ---------------------------------------------------------------------------------------------
 * Runtime operations called by the model. Unless noted, they return normally.
 * Fatal ones (marked "never returns") leave through the runtime's recovery point.
 * ------------------------------------------------------------------------------------------- */

/* Elaboration: zero-filled memory that lives until the run ends (it is freed with the kernel). */
void *__rt_malloc0(uint32_t size);

/* Makes arch/instance the root of the hierarchy; packages register into slots, in order. */
void __rt_rti_add_top(uint32_t nbr_pkgs, const rti_common **pkgs, const rti_common *arch,
                      void *instance);
void __rt_rti_add_package(const rti_common *pkg);

/* Applies the command line's -gNAME=VALUE overrides to the registered top (fatal when unknown). */
void __rt_init_top_generics(void);

/* Announces the signal creations that follow: their mode, kind and activity come from sig_rti,
 * and their name from sig_rti within ctxt (the architecture record) and instance. */
void __rt_signal_name_rti(const rti_common *sig_rti, const rti_common *ctxt, void *instance);

/* Attaches a port record to the actual signal; may mark the signal's activity as watched. */
void __rt_signal_merge_rti(rt_signal *sig, const rti_common *port_rti);

/* Creates a one-byte signal whose value storage is *value_ptr from now on; its initial current,
 * driving and last value is the byte's content. resolver may be null (unresolved signal). */
rt_signal *__rt_create_signal_e8(void *value_ptr, rt_resolver_e8 resolver, void *resolver_instance);

/* Sets the driving value and the last value; the current value byte is left alone. */
void __rt_signal_init_e8(rt_signal *sig, uint8_t value);

/* Process registration. The registered process becomes the one that the following drivers and
 * sensitivities belong to. frame is the instance record plus the process record's location. */
void __rt_process_register(void *instance, rt_process_body body, const rti_common *rti, void *frame);
void __rt_sensitized_process_register(void *instance, rt_process_body body, const rti_common *rti,
                                      void *frame);
void __rt_process_add_sensitivity(rt_signal *sig);

/* Gives the last registered process a direct driver on sig; *driver is its initial value and is
 * read again at each update after a reported assignment. A repeated call adds nothing. */
void __rt_signal_add_direct_driver(rt_signal *sig, const void *driver);

/* Reports that the driver byte of sig was written: sig is updated in the next delta cycle. */
void __rt_signal_direct_assign(rt_signal *sig);

/* Waits of the running process (refused in a sensitized process). wait_timeout returns at once;
 * the body is called again at now + delay, or never when that lies beyond the largest time.
 * A negative delay is fatal (never returns). wait_exit ends the process for good. */
void __rt_process_wait_timeout(rt_time delay, const char *file, int32_t line);
void __rt_process_wait_exit(void);

/* Secondary stack: results of array functions live between a mark and its release. */
uint64_t __rt_stack2_mark(void);
void __rt_stack2_release(uint64_t mark);

/* Copies len bytes; the areas may overlap. */
void __rt_memcpy(void *dst, const void *src, uint32_t len);

/* Fatal checks: never return. */
void __rt_program_error(const char *file, int32_t line, uint32_t code) __attribute__((noreturn));
void __rt_bound_check_failed(const char *file, int32_t line) __attribute__((noreturn));

/* ---------------------------------------------------------------------------------------------
 * Standard packages compiled for the runtime.
 * ------------------------------------------------------------------------------------------- */
extern const rtin_block_filename std__standard__RTI;
extern const rtin_subtype_scalar std__standard__time__RTI;
extern const rtin_subtype_scalar std__standard__natural__RTI;

extern uint8_t ieee__std_logic_1164__ELABORATED;     /* nonzero once elaborated */
void ieee__std_logic_1164__ELAB_BODY(void);          /* registers the package; once only */
extern const rtin_block_filename ieee__std_logic_1164__RTI;
extern const rtin_type_enum ieee__std_logic_1164__std_ulogic__RTI;
extern const rtin_subtype_scalar ieee__std_logic_1164__std_logic__RTI;
extern const rtin_type_array ieee__std_logic_1164__std_logic_vector__RTI;

/* resolved of IEEE Std 1164 over the drivers' values. */
uint8_t ieee__std_logic_1164__resolved_RESOLV(void *instance, const uint8_t *values, uint32_t count);
/* rising_edge(s): s has an event, To_X01(s) = '1' and To_X01(s'last_value) = '0'. */
uint8_t ieee__std_logic_1164__rising_edge(uint8_t value, const rt_signal *sig);
/* "not" on one std_ulogic value. */
uint8_t ieee__std_logic_1164__notO1(uint8_t value);
/* Predefined "=" on std_logic_vector: equal lengths and the same codes, nothing mapped. */
uint8_t ieee__std_logic_1164__std_logic_vector_EQ(const rt_array *left, const rt_array *right);

extern uint8_t ieee__numeric_std__ELABORATED;
void ieee__numeric_std__ELAB_BODY(void);            /* elaborates std_logic_1164 first if needed */
extern const rtin_block_filename ieee__numeric_std__RTI;
extern const rtin_type_array ieee__numeric_std__unsigned__RTI;

/* numeric_std "=" on two unsigned values (metavalue warning, then false). */
uint8_t ieee__numeric_std__OPEqO1(const rt_array *left, const rt_array *right);
/* numeric_std "+" (unsigned, natural): fills *result with data and bounds on the secondary stack. */
void ieee__numeric_std__OPPlO3(rt_array *result, const rt_array *left, int32_t right);

/* std_logic codes. */
enum {
    STD_U = 0, STD_X = 1, STD_0 = 2, STD_1 = 3, STD_Z = 4, STD_W = 5, STD_L = 6, STD_H = 7,
    STD_DASH = 8
};

#ifdef __cplusplus
}
#endif

#endif
