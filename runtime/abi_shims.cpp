// The runtime operations of the ABI: each converts its arguments and calls one function of the
// current kernel (or of the secondary stack and diagnostics).
#include <cstddef>
#include <cstring>
#include <memory>

#include "abi/rt_abi.h"
#include "diagnostics.h"
#include "kernel.h"
#include "runtime_context.h"

using rt::Kernel;

extern "C" {

// Each block belongs to a unique_ptr in the context's records, so the pointer returned here is a
// borrowed one that the caller must not free. When the vector grows it moves the owners and not
// the blocks, so pointers handed out earlier stay valid.
void *__rt_malloc0(uint32_t size) {
    // The run's context keeps the records, so they live as long as the run and are then freed.
    auto &records = rt::runtime_context().instance_records;
    // A zero size becomes one byte, so even an empty record has storage of its own.
    records.push_back(std::make_unique<std::byte[]>(size == 0 ? 1 : size));  // zero-filled
    return records.back().get();
}

void __rt_rti_add_top(uint32_t nbr_pkgs, const rti_common **pkgs, const rti_common *arch,
                      void *instance) {
    // The kernel is looked up again on each call and no pointer to it is kept here, so a call acts
    // on whichever kernel is current at that moment.
    Kernel::current().add_top(nbr_pkgs, pkgs, arch, instance);
}

void __rt_rti_add_package(const rti_common *pkg) { Kernel::current().add_package(pkg); }

void __rt_init_top_generics(void) { Kernel::current().init_top_generics(); }

void __rt_signal_name_rti(const rti_common *sig_rti, const rti_common *ctxt, void *instance) {
    Kernel::current().name_next_signals(sig_rti, ctxt, instance);
}

void __rt_signal_merge_rti(rt_signal *sig, const rti_common *port_rti) {
    Kernel::current().merge_port(sig, port_rti);
}

rt_signal *__rt_create_signal_e8(void *value_ptr, rt_resolver_e8 resolver, void *resolver_instance) {
    return Kernel::current().create_signal_e8(value_ptr, resolver, resolver_instance);
}

void __rt_signal_init_e8(rt_signal *sig, uint8_t value) { Kernel::current().init_signal_e8(sig, value); }

void __rt_process_register(void *instance, rt_process_body body, const rti_common *rti, void *frame) {
    // The last argument is the only difference from the sensitized registration below, which
    // passes true.
    Kernel::current().register_process(instance, body, rti, frame, false);
}

void __rt_sensitized_process_register(void *instance, rt_process_body body, const rti_common *rti,
                                      void *frame) {
    Kernel::current().register_process(instance, body, rti, frame, true);
}

void __rt_process_add_sensitivity(rt_signal *sig) { Kernel::current().add_sensitivity(sig); }

void __rt_signal_add_direct_driver(rt_signal *sig, const void *driver) {
    Kernel::current().add_direct_driver(sig, driver);
}

void __rt_signal_direct_assign(rt_signal *sig) { Kernel::current().assign(sig); }

void __rt_process_wait_timeout(rt_time delay, const char *file, int32_t line) {
    Kernel::current().wait_timeout(delay, file, line);
}

void __rt_process_wait_exit(void) { Kernel::current().wait_exit(); }

// The mark is an opaque position that the caller keeps and hands back to __rt_stack2_release.
uint64_t __rt_stack2_mark(void) { return rt::stack2().mark(); }

void __rt_stack2_release(uint64_t mark) { rt::stack2().release(mark); }

// memmove allows source and destination to overlap, where std::memcpy would be undefined.
void __rt_memcpy(void *dst, const void *src, uint32_t len) { std::memmove(dst, src, len); }

void __rt_program_error(const char *file, int32_t line, uint32_t code) {
    // This throws FatalError out of a C-linkage function, so the calling frames must be ones that
    // an exception can unwind.
    rt::fatal_program_error(file, line, code);
}

void __rt_bound_check_failed(const char *file, int32_t line) {
    Kernel::current().bound_check_failed(file, line);
}

}  // extern "C"
