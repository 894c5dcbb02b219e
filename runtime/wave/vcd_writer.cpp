// The VCD writer (IEEE Std 1364 text), plain or gzip-compressed: describes the hierarchy, dumps
// the initial values, then writes the variables that changed in each time step. It formats into
// one large buffer with identifier codes and line endings prepared at the start.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "time_resolution.h"
#include "wave/byte_sink.h"
#include "wave/value_spelling.h"
#include "wave/wave_layout.h"
#include "wave/wave_writer.h"

namespace rt {

namespace {

constexpr std::size_t buffer_size = 256 * 1024;

// VCD has four values: 'U', 'X', 'W' and '-' read x; '0' and 'L' 0; '1' and 'H' 1; 'Z' z.
constexpr ValueSpelling vcd_values("xx01zx01x", 'x');

// The date line is the same for every writer of one process, so that a plain and a compressed
// file of one run hold the same text.
const std::string &process_date() {
    static const std::string date = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char text[64] = "";
        if (localtime_r(&now, &local) != nullptr)
            std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
        return std::string(text);
    }();
    return date;
}

// Identifier codes: printable characters '!' to '~' in bijective base 94, so that every trace
// index has its own code and the first 94 traces take one character.
std::string identifier_code(uint32_t index) {
    std::string code;
    uint64_t n = index;
    for (;;) {
        code.push_back(static_cast<char>('!' + n % 94));
        n /= 94;
        if (n == 0)
            break;
        --n;
    }
    return code;
}

// A VCD string value cannot hold white space; a character literal such as ' ' would.
std::string vcd_literal(const char *name) {
    std::string text = name != nullptr ? name : "?";
    std::replace_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }, '_');
    return text;
}

enum class TraceForm : uint8_t { scalar, vector, enumeration };

// One trace: the values of one variable (and of the ports that alias it), written as one VCD
// value change.
struct VcdTrace {
    uint32_t first_value;     // index of its left element in VcdWriter::m_values
    uint32_t width;           // number of elements
    uint32_t suffix;          // offset of " CODE\n" (vector, string) or "CODE\n" in m_suffixes
    uint32_t suffix_size;     // its length
    uint32_t first_literal;   // enumeration: index of literal 0 in m_literals
    uint32_t literal_count;   // enumeration: number of literals
    TraceForm form;           // how its value is spelled
    bool contiguous;          // the value bytes lie side by side, left element first
    bool dirty;               // queued in m_dirty for the current time step
};

// Decimal digits of a time, two at a time from the right.
inline char *spell_time(char *out, uint64_t t) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[20];
    char *p = digits + sizeof digits;
    while (t >= 100) {
        const uint64_t pair = t % 100;
        t /= 100;
        p -= 2;
        std::memcpy(p, pairs + 2 * pair, 2);
    }
    if (t >= 10) {
        p -= 2;
        std::memcpy(p, pairs + 2 * t, 2);
    } else {
        *--p = static_cast<char>('0' + t);
    }
    const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - p);
    std::memcpy(out, p, n);
    return out + n;
}

struct Literal {
    uint32_t offset;          // in m_literal_text
    uint32_t size;            // length of the name
};

class VcdWriter final : public WaveWriter {
public:
    VcdWriter(std::unique_ptr<ByteSink> sink, bool enums) : m_sink(std::move(sink)), m_enums(enums) {}

    void start(const HierScope &top, uint32_t signal_count) override;
    void record(rt_time t, std::span<const uint32_t> changed) override;
    void finish(rt_time end_time) override;

private:
    void describe(const WaveLayout &layout);
    void prepare_traces(const WaveLayout &layout);
    void write_value(const VcdTrace &trace);
    void write_time(rt_time t);
    void put(std::string_view text);
    void make_room(std::size_t size) {
        if (m_capacity - m_used < size)
            flush_buffer();
    }
    void flush_buffer() {
        m_sink->flush(m_buffer.get(), m_used);
        m_used = 0;
    }

    std::unique_ptr<ByteSink> m_sink;       // file, standard output or gzip stream
    bool m_enums;                           // enumeration variables are written
    bool m_started = false;                 // start has run
    bool m_finished = false;                // finish has run: nothing more is written
    std::unique_ptr<char[]> m_buffer;       // formatted text not yet flushed
    std::size_t m_capacity = 0;             // size of m_buffer, at least the longest value line
    std::size_t m_used = 0;                 // bytes of m_buffer in use
    std::size_t m_longest_change = 0;       // bytes of the longest value line
    std::vector<VcdTrace> m_traces;         // one per distinct set of signals
    std::vector<const uint8_t *> m_values;  // value bytes of all traces, left element first
    std::string m_suffixes;                 // identifier codes with their separators
    std::vector<Literal> m_literals;        // literal names of the enumeration traces
    std::string m_literal_text;             // their characters
    SignalTraceMap m_signal_traces;         // signal id -> traces containing it
    std::vector<uint32_t> m_dirty;          // traces changed in this step; capacity = trace count
    rt_time m_last_time = 0;                // time of the last "#t" line
};

void VcdWriter::put(std::string_view text) {
    while (!text.empty()) {
        if (m_used == m_capacity)
            flush_buffer();
        const std::size_t chunk = std::min(text.size(), m_capacity - m_used);
        std::memcpy(m_buffer.get() + m_used, text.data(), chunk);
        m_used += chunk;
        text.remove_prefix(chunk);
    }
}

void VcdWriter::prepare_traces(const WaveLayout &layout) {
    m_traces.reserve(layout.traces.size());
    for (uint32_t index = 0; index < layout.traces.size(); ++index) {
        const HierVariable &variable = *layout.traces[index];
        VcdTrace trace{};
        trace.first_value = static_cast<uint32_t>(m_values.size());
        trace.width = static_cast<uint32_t>(variable.values.size());
        m_values.insert(m_values.end(), variable.values.begin(), variable.values.end());
        trace.contiguous = values_contiguous(variable.values);
        if (variable.kind == ValueKind::enumeration)
            trace.form = TraceForm::enumeration;
        else
            trace.form = variable.is_vector ? TraceForm::vector : TraceForm::scalar;

        std::size_t longest_value = trace.width;
        if (trace.form == TraceForm::enumeration) {
            const rtin_type_enum &type = *variable.enum_type;
            trace.first_literal = static_cast<uint32_t>(m_literals.size());
            trace.literal_count = type.nbr;
            longest_value = 1;  // "?" for a code without a literal
            for (uint32_t position = 0; position < type.nbr; ++position) {
                const std::string name = vcd_literal(type.names != nullptr ? type.names[position] : nullptr);
                m_literals.push_back({static_cast<uint32_t>(m_literal_text.size()),
                                      static_cast<uint32_t>(name.size())});
                m_literal_text += name;
                longest_value = std::max(longest_value, name.size());
            }
        }

        std::string suffix = trace.form == TraceForm::scalar ? "" : " ";
        suffix += identifier_code(index);
        suffix += '\n';
        trace.suffix = static_cast<uint32_t>(m_suffixes.size());
        trace.suffix_size = static_cast<uint32_t>(suffix.size());
        m_suffixes += suffix;
        m_longest_change = std::max(m_longest_change, 1 + longest_value + suffix.size());
        m_traces.push_back(trace);
    }
}

void VcdWriter::describe(const WaveLayout &layout) {
    put("$date ");
    put(process_date());
    put(" $end\n$version lumivex_tb runtime $end\n$timescale 1 ");
    put(time_resolution().name);
    put(" $end\n");
    for (const LayoutItem &item : layout.items) {
        switch (item.kind) {
        case LayoutItemKind::scope_begin:
            put("$scope module ");
            put(item.scope->name);
            put(" $end\n");
            break;
        case LayoutItemKind::scope_end:
            put("$upscope $end\n");
            break;
        case LayoutItemKind::variable: {
            const HierVariable &variable = *item.variable;
            const VcdTrace &trace = m_traces[item.trace];
            std::string line;
            if (trace.form == TraceForm::enumeration) {
                // GTKWave's string variables: the size is not used, values read "sNAME CODE".
                line = "$var string 1 ";
            } else {
                line = "$var reg " + std::to_string(trace.width) + " ";
            }
            line += identifier_code(item.trace);
            line += ' ';
            line += variable.name;
            if (trace.form == TraceForm::vector)
                line += " [" + std::to_string(variable.left) + ":" + std::to_string(variable.right) + "]";
            line += " $end\n";
            put(line);
            break;
        }
        }
    }
    // The initial values are given at an explicit time 0: vcd2fst drops string values that
    // come before the first time.
    put("$enddefinitions $end\n#0\n$dumpvars\n");
    for (const VcdTrace &trace : m_traces)
        write_value(trace);
    put("$end\n");
}

void VcdWriter::start(const HierScope &top, uint32_t signal_count) {
    assert(!m_started);
    m_started = true;
    const WaveLayout layout = build_wave_layout(top, m_enums);
    prepare_traces(layout);
    m_signal_traces = build_signal_trace_map(layout, signal_count);
    m_dirty.reserve(m_traces.size());
    m_capacity = std::max(buffer_size, 2 * m_longest_change);
    m_buffer = std::make_unique<char[]>(m_capacity);
    describe(layout);
}

inline void VcdWriter::write_value(const VcdTrace &trace) {
    make_room(m_longest_change);
    char *out = m_buffer.get() + m_used;
    const uint8_t *const *values = m_values.data() + trace.first_value;
    switch (trace.form) {
    case TraceForm::scalar:
        *out++ = vcd_values.chars[*values[0]];
        break;
    case TraceForm::vector:
        *out++ = 'b';
        if (trace.contiguous) {
            out = spell_contiguous(out, values[0], trace.width, vcd_values);
        } else {
            for (uint32_t element = 0; element < trace.width; ++element)
                *out++ = vcd_values.chars[*values[element]];
        }
        break;
    case TraceForm::enumeration: {
        *out++ = 's';
        const uint8_t position = *values[0];
        if (position < trace.literal_count) {
            const Literal &literal = m_literals[trace.first_literal + position];
            std::memcpy(out, m_literal_text.data() + literal.offset, literal.size);
            out += literal.size;
        } else {
            *out++ = '?';
        }
        break;
    }
    }
    std::memcpy(out, m_suffixes.data() + trace.suffix, trace.suffix_size);
    out += trace.suffix_size;
    m_used = static_cast<std::size_t>(out - m_buffer.get());
}

void VcdWriter::write_time(rt_time t) {
    make_room(24);
    char *out = m_buffer.get() + m_used;
    *out++ = '#';
    out = spell_time(out, static_cast<uint64_t>(t));
    *out++ = '\n';
    m_used = static_cast<std::size_t>(out - m_buffer.get());
    m_last_time = t;
}

void VcdWriter::record(rt_time t, std::span<const uint32_t> changed) {
    assert(m_started && !m_finished);
    const uint32_t *first = m_signal_traces.first.data();
    const uint32_t *trace_of = m_signal_traces.trace_of.data();
    for (uint32_t id : changed) {
        assert(id + 1 < m_signal_traces.first.size());
        for (uint32_t k = first[id]; k < first[id + 1]; ++k) {
            VcdTrace &trace = m_traces[trace_of[k]];
            if (!trace.dirty) {
                trace.dirty = true;
                m_dirty.push_back(trace_of[k]);
            }
        }
    }
    if (m_dirty.empty())
        return;
    // The header ends at time 0, so changes of the first step at 0 follow it directly.
    if (t != m_last_time)
        write_time(t);
    for (uint32_t index : m_dirty) {
        VcdTrace &trace = m_traces[index];
        trace.dirty = false;
        write_value(trace);
    }
    m_dirty.clear();
}

void VcdWriter::finish(rt_time end_time) {
    if (m_finished)
        return;
    m_finished = true;
    if (m_started) {
        if (end_time > m_last_time)
            write_time(end_time);
        flush_buffer();
    }
    m_sink->close();
}

}  // namespace

std::unique_ptr<WaveWriter> make_vcd_writer(OutputFile file, bool enums) {
    return std::make_unique<VcdWriter>(make_file_sink(std::move(file)), enums);
}

std::unique_ptr<WaveWriter> make_vcdgz_writer(OutputFile file, bool enums) {
    return std::make_unique<VcdWriter>(make_gzip_sink(std::move(file)), enums);
}

std::unique_ptr<WaveWriter> make_vcd_writer(const WaveFileOptions &options) {
    return make_vcd_writer(OutputFile(options.path, identify_output(options.path, true), OutputUse::bytes),
                           options.enums);
}

std::unique_ptr<WaveWriter> make_vcdgz_writer(const WaveFileOptions &options) {
    return make_vcdgz_writer(OutputFile(options.path, identify_output(options.path, false), OutputUse::bytes),
                             options.enums);
}

}  // namespace rt
