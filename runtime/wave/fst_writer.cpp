// The FST writer: an adapter from the kernel's time steps to GTKWave's FST writer library. It keeps
// the nine std_logic values, describes vectors as one variable with their range, and carries the
// literal names of enumeration signals in enumeration tables.

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fstapi.h"

#include "diagnostics.h"
#include "time_resolution.h"
#include "wave/fst_library.h"
#include "wave/value_spelling.h"
#include "wave/wave_layout.h"
#include "wave/wave_writer.h"

namespace rt {

namespace {

// FST stores std_logic as its own characters; codes beyond '-' cannot occur and read X.
constexpr ValueSpelling fst_values("UX01ZWLH-", 'X');

// The name of a declared type; an anonymous subtype is named by its base type.
const char *type_name(const rti_common *type) {
    for (int depth = 0; type != nullptr && depth < 4; ++depth) {
        switch (type->kind) {
        case RTIK_TYPE_E8:
            return reinterpret_cast<const rtin_type_enum *>(type)->name;
        case RTIK_TYPE_ARRAY:
            return reinterpret_cast<const rtin_type_array *>(type)->name;
        case RTIK_SUBTYPE_SCALAR: {
            const auto *subtype = reinterpret_cast<const rtin_subtype_scalar *>(type);
            if (subtype->name != nullptr)
                return subtype->name;
            type = subtype->basetype;
            break;
        }
        case RTIK_SUBTYPE_ARRAY: {
            const auto *subtype = reinterpret_cast<const rtin_subtype_composite *>(type);
            if (subtype->name != nullptr)
                return subtype->name;
            type = subtype->basetype;
            break;
        }
        default:
            return nullptr;
        }
    }
    return nullptr;
}

const char *declared_type_name(const HierVariable &variable) {
    return variable.rti != nullptr ? type_name(variable.rti->type) : nullptr;
}

// The data type GTKWave shows for a std_logic variable, from its declared type's name.
fstSupplementalDataType logic_data_type(const std::string &name, bool is_vector) {
    if (name == "std_ulogic")
        return FST_SDT_VHDL_STD_ULOGIC;
    if (name == "std_ulogic_vector")
        return FST_SDT_VHDL_STD_ULOGIC_VECTOR;
    if (name == "unsigned")
        return FST_SDT_VHDL_UNSIGNED;
    if (name == "signed")
        return FST_SDT_VHDL_SIGNED;
    return is_vector ? FST_SDT_VHDL_STD_LOGIC_VECTOR : FST_SDT_VHDL_STD_LOGIC;
}

fstVarDir port_direction(const HierVariable &variable) {
    if (!variable.is_port || variable.rti == nullptr)
        return FST_VD_IMPLICIT;
    switch (variable.rti->common.mode & RTI_MODE_MASK) {
    case RTI_MODE_IN: return FST_VD_INPUT;
    case RTI_MODE_OUT: return FST_VD_OUTPUT;
    case RTI_MODE_INOUT: return FST_VD_INOUT;
    case RTI_MODE_BUFFER: return FST_VD_BUFFER;
    case RTI_MODE_LINKAGE: return FST_VD_LINKAGE;
    default: return FST_VD_IMPLICIT;
    }
}

// Bits needed to number count literals in binary (at least one).
unsigned enum_bits(uint32_t count) {
    unsigned bits = 1;
    while (bits < 32 && (uint64_t{1} << bits) < count)
        ++bits;
    return bits;
}

// One trace: a variable's FST handle (shared by the ports that alias it) and how its value is
// spelled. Its value bytes are in the writer's ChangeTracker under the same index.
struct FstTrace {
    fstHandle handle;          // the library's handle of the variable
    uint32_t code_bits;        // enumeration: bits of a code
    uint32_t first_code;       // enumeration: offset of code 0's bits in m_enum_codes
    uint32_t literal_count;    // enumeration: number of literals (0: std_logic)
};

class FstWriter final : public WaveWriter {
public:
    explicit FstWriter(OutputFile file)
        : m_file(std::move(file)), m_scope{m_file.private_folder().c_str(), 0} {}
    // An unfinished file is closed (its private folder then goes with m_file).
    ~FstWriter() override {
        if (void *context = std::exchange(m_context, nullptr); context != nullptr)
            close_guarded(m_scope, context);
    }

    // Creates the library's writer in the private folder; a failure is fatal.
    void create();

    void start(const HierScope &top, uint32_t signal_count) override;
    void record(rt_time t, std::span<const uint32_t> changed) override;
    void finish(rt_time end_time) override;

private:
    // Closes the file and ends the run with the reason of the write error.
    [[noreturn]] void fail_writing();
    // After a SIGBUS or SIGSEGV in the library: the context is left alone, the private folder
    // removed, and the run ends with the FST writer's failure line.
    [[noreturn]] void fail_after_fault();
    void record_changes(rt_time t, std::span<const uint32_t> changed);
    void emit_initial_values();
    void describe(const WaveLayout &layout);
    fstHandle create_variable(const HierVariable &variable, fstHandle alias);
    fstEnumHandle enum_table(const rtin_type_enum &type);
    void emit(uint32_t index);

    OutputFile m_file;                        // the private folder; named at the end
    LibraryScope m_scope;                     // the library's temporary folder and write error
    void *m_context = nullptr;                // the library's writer; null once closed
    bool m_started = false;                   // start has run
    ChangeTracker m_tracker;                  // value bytes and dirty list of every trace
    std::vector<FstTrace> m_traces;           // one per trace of m_tracker
    std::string m_enum_codes;                 // each literal's code as binary digits
    std::map<const rtin_type_enum *, std::pair<fstEnumHandle, uint32_t>> m_enum_tables;
                                              // type -> its table and the offset of its codes
    std::vector<char> m_text;                 // the value being emitted; as wide as the widest
    std::size_t m_changes_in_block = 0;       // value changes emitted since the last block
    static constexpr std::size_t changes_per_block = 1u << 16;  // about 1 MiB of the library's buffers
    rt_time m_last_time = 0;                  // time of the last time change emitted
};

fstEnumHandle FstWriter::enum_table(const rtin_type_enum &type) {
    const auto found = m_enum_tables.find(&type);
    if (found != m_enum_tables.end())
        return found->second.first;
    const unsigned bits = enum_bits(type.nbr);
    const auto first_code = static_cast<uint32_t>(m_enum_codes.size());
    std::vector<std::string> literals, codes;
    for (uint32_t position = 0; position < type.nbr; ++position) {
        const char *name = type.names != nullptr ? type.names[position] : nullptr;
        literals.emplace_back(name != nullptr ? name : "?");
        std::string code(bits, '0');
        for (unsigned bit = 0; bit < bits; ++bit)
            if ((position >> bit) & 1u)
                code[bits - 1 - bit] = '1';
        codes.push_back(code);
        m_enum_codes += code;
    }
    std::vector<const char *> literal_pointers, code_pointers;
    for (uint32_t position = 0; position < type.nbr; ++position) {
        literal_pointers.push_back(literals[position].c_str());
        code_pointers.push_back(codes[position].c_str());
    }
    const fstEnumHandle handle =
        fstWriterCreateEnumTable(m_context, type.name != nullptr ? type.name : "enum", type.nbr, bits,
                                 literal_pointers.data(), code_pointers.data());
    if (handle == 0)
        fatal_fst_problem(m_file.path(), FstProblem::enum_table_refused);
    m_enum_tables.emplace(&type, std::make_pair(handle, first_code));
    return handle;
}

fstHandle FstWriter::create_variable(const HierVariable &variable, fstHandle alias) {
    std::string name = variable.name;
    const char *declared = declared_type_name(variable);
    fstHandle handle = 0;
    if (variable.kind == ValueKind::enumeration) {
        fstWriterEmitEnumTableRef(m_context, enum_table(*variable.enum_type));
        const char *type = declared != nullptr ? declared : variable.enum_type->name;
        handle = fstWriterCreateVar2(m_context, FST_VT_SV_ENUM, port_direction(variable),
                                     enum_bits(variable.enum_type->nbr), name.c_str(), alias, type,
                                     FST_SVT_VHDL_SIGNAL, FST_SDT_NONE);
    } else {
        const std::string type = declared != nullptr ? declared
                                 : variable.is_vector ? "std_logic_vector" : "std_logic";
        // GTKWave reads a trailing " [left:right]" of a name as the variable's index range.
        if (variable.is_vector)
            name += " [" + std::to_string(variable.left) + ":" + std::to_string(variable.right) + "]";
        handle = fstWriterCreateVar2(m_context, FST_VT_SV_LOGIC, port_direction(variable),
                                     static_cast<uint32_t>(variable.values.size()), name.c_str(),
                                     alias, type.c_str(), FST_SVT_VHDL_SIGNAL,
                                     logic_data_type(type, variable.is_vector));
    }
    if (handle == 0)
        fatal_fst_problem(m_file.path(), FstProblem::variable_refused, variable.path);
    return handle;
}

void FstWriter::describe(const WaveLayout &layout) {
    for (const LayoutItem &item : layout.items) {
        switch (item.kind) {
        case LayoutItemKind::scope_begin: {
            const HierScope &scope = *item.scope;
            std::string component = scope.entity_name;
            if (!scope.architecture_name.empty())
                component += "(" + scope.architecture_name + ")";
            // The library has no scope type for a VHDL component instance: every scope, the top
            // and each instance, is the VHDL architecture that it elaborates, named in the
            // component field as entity(architecture).
            fstWriterSetScope(m_context, FST_ST_VHDL_ARCHITECTURE, scope.name.c_str(),
                              component.c_str());
            break;
        }
        case LayoutItemKind::scope_end:
            fstWriterSetUpscope(m_context);
            break;
        case LayoutItemKind::variable: {
            FstTrace &trace = m_traces[item.trace];
            const fstHandle handle = create_variable(*item.variable, item.alias ? trace.handle : 0);
            if (!item.alias)
                trace.handle = handle;
            break;
        }
        }
    }
}

void FstWriter::start(const HierScope &top, uint32_t signal_count) {
    assert(!m_started && m_context != nullptr);
    m_started = true;
    const WaveLayout layout = build_wave_layout(top, true);
    fstWriterSetFileType(m_context, FST_FT_VHDL);
    fstWriterSetTimescale(m_context, time_resolution().exponent);
    fstWriterSetVersion(m_context, "lumivex_tb runtime");
    fstWriterSetPackType(m_context, FST_WR_PT_LZ4);

    m_tracker = ChangeTracker(layout, signal_count);
    m_traces.resize(layout.traces.size());
    describe(layout);
    std::size_t widest = 1;
    for (uint32_t index = 0; index < m_traces.size(); ++index) {
        const HierVariable &variable = *layout.traces[index];
        FstTrace &trace = m_traces[index];
        widest = std::max<std::size_t>(widest, m_tracker.trace(index).width);
        if (variable.kind != ValueKind::enumeration)
            continue;
        trace.code_bits = enum_bits(variable.enum_type->nbr);
        trace.literal_count = variable.enum_type->nbr;
        trace.first_code = m_enum_tables.at(variable.enum_type).second;
        widest = std::max<std::size_t>(widest, trace.code_bits);
    }
    m_text.assign(widest, '0');

    // The first time change maps the library's temporary files into memory.
    if (!guarded(m_scope, [this] { emit_initial_values(); }))
        fail_after_fault();
}

void FstWriter::emit_initial_values() {
    // The initial values are changes at time 0: readers ignore the library's frame of values
    // given before the first time change when that time is the file's start.
    fstWriterEmitTimeChange(m_context, 0);
    m_last_time = 0;
    for (uint32_t index = 0; index < m_traces.size(); ++index)
        emit(index);
}

inline void FstWriter::emit(uint32_t index) {
    const FstTrace &trace = m_traces[index];
    const TraceValues &values = m_tracker.trace(index);
    if (trace.literal_count != 0) {
        const uint8_t position = *values.values[0];
        if (position < trace.literal_count) {
            fstWriterEmitValueChange(m_context, trace.handle,
                                     m_enum_codes.data() + trace.first_code +
                                         static_cast<std::size_t>(position) * trace.code_bits);
        } else {
            std::fill_n(m_text.data(), trace.code_bits, 'X');
            fstWriterEmitValueChange(m_context, trace.handle, m_text.data());
        }
        return;
    }
    char *text = m_text.data();
    if (values.contiguous) {
        spell_contiguous(text, values.values[0], values.width, fst_values);
    } else {
        for (uint32_t element = 0; element < values.width; ++element)
            text[element] = fst_values.chars[*values.values[element]];
    }
    fstWriterEmitValueChange(m_context, trace.handle, text);
}

void FstWriter::record(rt_time t, std::span<const uint32_t> changed) {
    assert(m_started);
    if (m_context == nullptr)
        return;  // failed: reported once already
    // A write error of the library shows only as its seek flag; errno then still holds the
    // reason, as long as it is cleared before each step's calls.
    errno = 0;
    if (!guarded(m_scope, [this, t, changed] { record_changes(t, changed); }))
        fail_after_fault();
    if (fstWriterGetFseekFailed(m_context) != 0)
        fail_writing();
}

void FstWriter::record_changes(rt_time t, std::span<const uint32_t> changed) {
    const std::span<const uint32_t> dirty = m_tracker.dirty_traces(changed);
    if (dirty.empty())
        return;
    // Changes of the step at time 0 overlay the initial values.
    if (t != m_last_time) {
        fstWriterEmitTimeChange(m_context, static_cast<uint64_t>(t));
        m_last_time = t;
    }
    for (uint32_t index : dirty)
        emit(index);
    // The library keeps every change in memory until its block reaches 128 MiB; writing a block
    // every so many changes keeps the memory flat however long the run.
    m_changes_in_block += dirty.size();
    if (m_changes_in_block >= changes_per_block) {
        fstWriterFlushContext(m_context);
        m_changes_in_block = 0;
    }
}

// The library only records that a write or seek failed; the reason is still in errno then.
void FstWriter::fail_writing() {
    const int reason = errno;
    void *context = std::exchange(m_context, nullptr);
    close_guarded(m_scope, context);
    m_file.discard();
    if (reason != 0)
        fatal_fst_error(FileAction::write_wave, m_file.path(), reason);
    fatal_fst_problem(m_file.path(), FstProblem::seek_failed);
}

void FstWriter::fail_after_fault() {
    abandon_context(std::exchange(m_context, nullptr));
    m_file.discard();
    fatal_fst_problem(m_file.path(), FstProblem::mapped_file_fault);
}

void FstWriter::create() {
    const std::string &library_path = m_file.library_path();
    void *context = nullptr;
    errno = 0;
    if (!guarded(m_scope, [&context, &library_path] { context = fstWriterCreate(library_path.c_str(), 1); }))
        fail_after_fault();
    if (context == nullptr)
        fatal_fst_error(FileAction::open_wave, m_file.path(), errno != 0 ? errno : EIO);
    m_context = context;
}

void FstWriter::finish(rt_time end_time) {
    if (m_context == nullptr)
        return;
    // The last block goes out first, so that its write error is noticed before the close.
    errno = 0;
    const bool flushed = guarded(m_scope, [this, end_time] {
        if (m_started && end_time > m_last_time)
            fstWriterEmitTimeChange(m_context, static_cast<uint64_t>(end_time));
        fstWriterFlushContext(m_context);
    });
    if (!flushed)
        fail_after_fault();
    if (fstWriterGetFseekFailed(m_context) != 0)
        fail_writing();
    // The close writes the geometry and the hierarchy and checks none of its writes: the file is
    // read back before it may take the target's name.
    void *context = std::exchange(m_context, nullptr);
    errno = 0;
    if (!close_guarded(m_scope, context)) {
        m_file.discard();
        fatal_fst_problem(m_file.path(), FstProblem::mapped_file_fault);
    }
    const int close_errno = m_scope.write_error > 0 ? m_scope.write_error : errno;
    if (m_scope.write_error != 0 || !whole_fst_file(m_file.library_path())) {
        const int reason = incomplete_file_reason(close_errno, m_file.private_folder());
        m_file.discard();
        if (reason != 0)
            fatal_fst_error(FileAction::write_wave, m_file.path(), reason);
        fatal_fst_problem(m_file.path(), FstProblem::incomplete);
    }
    if (const int error_number = m_file.commit(); error_number != 0) {
        m_file.discard();
        fatal_fst_error(FileAction::replace_wave, m_file.path(), error_number);
    }
}

}  // namespace

std::unique_ptr<WaveWriter> make_fst_writer(OutputFile file) {
    install_fault_handlers();
    auto writer = std::make_unique<FstWriter>(std::move(file));
    writer->create();
    return writer;
}

std::unique_ptr<WaveWriter> make_fst_writer(const WaveFileOptions &options) {
    return make_fst_writer(
        OutputFile(options.path, identify_output(options.path, false), OutputUse::library_folder));
}

}  // namespace rt
