// The model's own C-linkage names that one of its files defines and another uses: the binding glue
// and record sizes of every entity, the elaboration steps and the type information records.
#ifndef LUMIVEX_MODEL_UNITS_H
#define LUMIVEX_MODEL_UNITS_H

#include "rt_abi.h"

#include <cstdint>

extern "C" {

/* Elaboration unit (testbench/elaboration.cpp). */
extern const rti_common *__rt_top_RTIARRAY[3];
// In C++ a const object at namespace scope has internal linkage unless an extern declaration is
// already visible. A file that defines one of these constants must therefore include this header
// first, or say extern itself, or the other files fail to link.
extern const rtin_library work__RTI;

// The value is not a constant expression for the files that only see this declaration, so they
// cannot size an array with it. Its type is the one that __rt_malloc0 takes.
extern const uint32_t work__lumivex_tb__LASTARCH__INSTSIZE;
extern const uint32_t work__lumivex__LASTARCH__INSTSIZE;
extern const uint32_t work__compteur_base__LASTARCH__INSTSIZE;
extern const uint32_t work__me__LASTARCH__INSTSIZE;

void work__lumivex_tb__PKG_ELAB(void);
// The untyped pointer lets the compiler accept the record of another entity; the caller has to
// pass the one that matches the name.
void work__lumivex_tb__DECL_ELAB(void *instance);
void work__lumivex_tb__STMT_ELAB(void *instance);
void work__lumivex_tb__LASTARCH__DECL_ELAB(void *instance);
void work__lumivex_tb__LASTARCH__STMT_ELAB(void *instance);
void work__lumivex_tb__LASTARCH__DEFAULT_CONFIG(void *instance);
void work__lumivex_tb__ARCH__arch_lumivex_tb__DEFAULT_CONFIG(void *instance);
extern const rtin_block_filename work__lumivex_tb__RTI;
extern const rtin_block_filename work__lumivex_tb__ARCH__arch_lumivex_tb__RTI;

void work__lumivex__LASTARCH__DECL_ELAB(void *instance);
void work__lumivex__LASTARCH__STMT_ELAB(void *instance);
void work__lumivex__LASTARCH__DEFAULT_CONFIG(void *instance);
void work__lumivex__ARCH__arch_lumivex__DEFAULT_CONFIG(void *instance);

void work__compteur_base__LASTARCH__DECL_ELAB(void *instance);
void work__compteur_base__LASTARCH__STMT_ELAB(void *instance);
void work__compteur_base__LASTARCH__DEFAULT_CONFIG(void *instance);
void work__compteur_base__ARCH__arch_compteur_base__DEFAULT_CONFIG(void *instance);

void work__me__LASTARCH__DECL_ELAB(void *instance);
void work__me__LASTARCH__STMT_ELAB(void *instance);
void work__me__LASTARCH__DEFAULT_CONFIG(void *instance);
// Takes no instance, unlike its three counterparts. C linkage leaves parameters out of the symbol,
// so the linker would not notice a definition or a caller that disagrees.
void work__me__ARCH__arch_me__DEFAULT_CONFIG(void);

/* Testbench architecture (testbench/lumivex_tb.cpp). */
void work__lumivex_tb__ARCH__arch_lumivex_tb__DECL_ELAB(void *instance);
void work__lumivex_tb__ARCH__arch_lumivex_tb__STMT_ELAB(void *instance);
// The bound is left open, so sizeof does not work here; a reader needs nbr_child or the closing
// null address.
extern const rti_common *const work__lumivex_tb__ARCH__arch_lumivex_tb__RTIARRAY[];

/* Top circuit (circuit/lumivex.cpp). */
void work__lumivex__PKG_ELAB(void);
// By the ABI this step writes the arch field of the instance header; in a zero-filled record it is
// null until then.
void work__lumivex__ARCH__arch_lumivex__DECL_ELAB(void *instance);
void work__lumivex__ARCH__arch_lumivex__STMT_ELAB(void *instance);
extern const rtin_block_filename work__lumivex__RTI;
extern const rtin_block_filename work__lumivex__ARCH__arch_lumivex__RTI;

/* Counter (circuit/compteur_base.cpp). */
void work__compteur_base__PKG_ELAB(void);
void work__compteur_base__ARCH__arch_compteur_base__DECL_ELAB(void *instance);
void work__compteur_base__ARCH__arch_compteur_base__STMT_ELAB(void *instance);
extern const rtin_block_filename work__compteur_base__RTI;
extern const rtin_block_filename work__compteur_base__ARCH__arch_compteur_base__RTI;
extern const rt_layout work__compteur_base__ARCH__arch_compteur_base__P0__U0__STL;
// As an rt_array operand, 28 bytes are 28 elements, and the bounds passed along must give that
// length.
extern const uint8_t work__compteur_base__ARCH__arch_compteur_base__P0__U0__DATA[28];

/* State machine (circuit/me.cpp). */
void work__me__PKG_ELAB(void);
void work__me__ARCH__arch_me__DECL_ELAB(void *instance);
void work__me__ARCH__arch_me__STMT_ELAB(void *instance);
extern const rtin_block_filename work__me__RTI;
extern const rtin_block_filename work__me__ARCH__arch_me__RTI;
// The two sizes of a layout differ: for 28 one-byte elements value_size would be 28, but
// signal_size 28 * 8 = 224 with 8-byte handles.
extern const rt_layout work__me__ARCH__arch_me__P1__U0__STL;
extern const rt_layout work__me__ARCH__arch_me__P1__U1__STL;
extern const rt_layout work__me__ARCH__arch_me__P1__U2__STL;
extern const uint8_t work__me__ARCH__arch_me__P1__U0__DATA[28];
extern const uint8_t work__me__ARCH__arch_me__P1__U1__DATA[28];
extern const uint8_t work__me__ARCH__arch_me__P1__U2__DATA[28];

}

#endif
