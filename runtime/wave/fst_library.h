// The FST library's files and faults, kept away from the user's files: its temporary files go to
// the private folder of the writer it runs for, the write errors it does not check are caught
// where it closes its streams, and a fault in its memory-mapped files returns to the call that
// ran it. The closed file is read back before it may take the target's name.
#pragma once

#include <csetjmp>
#include <string>

namespace rt {

// The library keeps four temporary files (tmpfile(3), redirected here when it is built) and maps
// them into memory. A mapped page that the disk cannot back, or a mapping that failed and was
// left null, kills the program with SIGBUS or SIGSEGV. While the library runs for a writer, its
// temporary files go to that writer's private folder (on the target's disk, reached by nobody
// else) and these two signals jump back to the guarded call, which reports the file as failed.
// Outside a guarded call the signals keep their default action.

// What a guarded call runs for: one writer's private folder and its first write error.
struct LibraryScope {
    const char *temp_folder;  // where lumivex_fst_tmpfile creates its files
    int write_error;          // errno of the first failed write on a stream the library closed
                              // (-1: failed, reason unknown)
};

// The guarded call running, if any, and the writer it runs for (null outside a guarded call).
extern sigjmp_buf *fault_landing;
extern LibraryScope *library_scope;

// Makes SIGBUS and SIGSEGV jump back to the guarded call that is running (once per process).
void install_fault_handlers();

// Runs call with the temporary folder and the fault landing set; false after a fault. The jump
// skips call's frames and the library's, so call must keep no object with a destructor, and
// must not throw.
template <typename Call>
bool guarded(LibraryScope &scope, Call call) {
    sigjmp_buf landing;
    sigjmp_buf *const outer_landing = fault_landing;
    LibraryScope *const outer_scope = library_scope;
    if (sigsetjmp(landing, 0) != 0) {
        fault_landing = outer_landing;
        library_scope = outer_scope;
        return false;
    }
    fault_landing = &landing;
    library_scope = &scope;
    call();
    fault_landing = outer_landing;
    library_scope = outer_scope;
    return true;
}

// Closes the library's writer context under guard; after a fault the context is abandoned
// (never touched again) and the result is false.
bool close_guarded(LibraryScope &scope, void *context);

// Keeps a context that a fault left behind, never to be touched again.
void abandon_context(void *context);

// Whether path holds a whole FST file, read back block by block.
bool whole_fst_file(const std::string &path);

// The reason a closed file is not whole: the errno of the library's last failure when it names a
// full or failing disk, or a disk found full now; 0 when neither tells.
int incomplete_file_reason(int error_number, const std::string &folder);

}  // namespace rt
