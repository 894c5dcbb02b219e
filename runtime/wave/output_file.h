// The files named on the command line: what each one is (its identity, decided before anything is
// created), and an output opened once and kept until it is committed or discarded.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace rt {

// What a path names, after its symbolic links are followed: standard output, an existing file
// (device and inode), or a file still to be created (the real path of its folder and its name).
// Two paths name one file exactly when their identities compare equal.
struct FileIdentity {
    enum class Kind : unsigned char { standard_output, existing, new_file };
    Kind kind = Kind::new_file;
    dev_t device = 0;         // existing (and standard output, when it is a file): st_dev
    ino_t inode = 0;          // existing (and standard output, when it is a file): st_ino
    mode_t mode = 0;          // existing: st_mode
    std::string real_path;    // new_file: real folder + "/" + name; existing: the path reached
    std::string target;       // the path written: links followed, never itself a link

    bool operator==(const FileIdentity &other) const;
};

// Decides what path names without creating or changing anything. "-" is standard output when
// dash_is_standard_output, else a file named "-". A folder, a missing folder, a name too long or
// a loop of links is a fatal error naming path ("cannot open waveform file ...").
FileIdentity identify_output(const std::string &path, bool dash_is_standard_output);

// The identity of a file that must exist (--read-wave-opt=); fatal with the read action if not.
FileIdentity identify_input(const std::string &path);

// How an output's bytes reach its target.
enum class OutputUse : unsigned char {
    bytes,           // written through fd(): a private file, or the target itself when it is
                     // standard output, a FIFO or a device
    library_folder,  // the FST library writes library_path() in a private folder of its own
};

// An output opened once. A regular or new target is never written: its bytes go to a private new
// file (or folder) in the target's folder, created exclusively with the target's mode (a new
// target: 0666 less the umask), which commit() renames onto the target. Standard output, FIFOs
// and devices are written in place. Until commit() the target is as it was; the destructor
// discards whatever was not committed. Interrupted while blocked in open (a FIFO without a
// reader): throws Interrupted.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const std::string &path, const FileIdentity &identity, OutputUse use);
    OutputFile(OutputFile &&other) noexcept;
    OutputFile &operator=(OutputFile &&other) noexcept;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile() { discard(); }

    int fd() const { return m_fd; }
    // True for pipes, FIFOs and terminals: a write may wait for a reader.
    bool may_block() const { return m_may_block; }
    const std::string &path() const { return m_path; }
    // library_folder: the file that the FST library creates (its side files land beside it).
    const std::string &library_path() const { return m_library_path; }
    // library_folder: where the library's temporary files go.
    const std::string &private_folder() const { return m_private_folder; }

    // Closes the descriptor (standard output stays open) and returns 0, or the errno of a
    // failed close. Called once the last byte has been written.
    int close_descriptor();
    // Closes the descriptor and gives the private file the target's name (in place: nothing more
    // to do). Returns 0, or the errno of the failed rename, the private file then still there.
    int commit();
    // Removes the private file or folder; the target stays as it was. Never fails.
    void discard() noexcept;

private:
    std::string m_path;            // as given, for messages
    std::string m_target;          // the file that commit() replaces
    std::string m_private_file;    // bytes: the private file; library_folder: empty
    std::string m_private_folder;  // library_folder: the private folder
    std::string m_library_path;    // library_folder: m_private_folder + "/wave.fst"
    mode_t m_mode = 0;             // private file or folder: the mode the target gets
    int m_fd = -1;                 // the descriptor written; -1 once closed
    bool m_owns_fd = false;        // false for standard output
    bool m_may_block = false;      // pipe, FIFO or terminal
};

// Writes all of data to fd. Returns 0, the errno of the failure, or -1 when an interrupt
// abandoned a write that may_block could not finish: a pipe or terminal that takes no byte for
// a second after the interrupt.
int write_fully(int fd, const char *data, std::size_t size, bool may_block);

}  // namespace rt
