// The VCD writer (IEEE Std 1364 text), plain or gzip-compressed: describes the hierarchy, dumps
// the initial values, then writes the variables that changed in each time step. It formats into
// one large buffer with identifier codes and line endings prepared at the start.
#include <algorithm>
#include <bit>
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

// How a trace's value is spelled; a packed vector's value bytes lie side by side.
enum class TraceForm : uint8_t { scalar, packed_vector, vector, enumeration };

// The longest identifier code: 94^5 codes of five characters exceed every uint32_t index.
constexpr std::size_t longest_code = 5;

// One trace: how the values of one variable (and of the ports that alias it) are written as one
// VCD value change. Its value bytes are in the writer's ChangeTracker under the same index; the
// first one and the width are copied here, so that a step's lines read one record per trace.
struct VcdTrace {
    // Scalar: "?CODE\n", its first character replaced by the value; vector and string:
    // " CODE\n" after the value. Copied as eight bytes, of which line_size count.
    char line[8];
    const uint8_t *first;     // value byte of the left element
    uint32_t width;           // number of elements
    uint8_t line_size;        // characters of line in use
    TraceForm form;           // how its value is spelled
    uint32_t first_literal;   // enumeration: index of literal 0 in m_literals
    uint32_t literal_count;   // enumeration: number of literals
};
static_assert(1 + longest_code + 1 <= sizeof VcdTrace::line);

// Decimal digits without a division per digit: the eight digits of v < 10^8, leading zeros
// included, as byte values 0 to 9 with the least significant digit in the lowest byte.
// Each step splits every lane in two at once: x = 10^k q + r becomes q in the upper half of the
// lane and r in the lower by adding q (2^b - 10^k). Multiplying by 10486 / 2^20 divides a lane
// below 10^4 by 100 exactly, and 103 / 2^10 one below 100 by 10; the masks drop what the shift
// carries in from the lane above.
inline uint64_t digit_lanes(uint32_t v) {
    const uint64_t quads = v + (v / 10000) * ((uint64_t{1} << 32) - 10000);
    const uint64_t hundreds = ((quads * 10486) >> 20) & 0x0000007f0000007f;
    const uint64_t pairs = quads + hundreds * ((1u << 16) - 100);
    const uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000f;
    return pairs + tens * ((1u << 8) - 10);
}

constexpr uint64_t every_byte = 0x0101010101010101;
constexpr uint64_t ascii_zeros = '0' * every_byte;

// Writes the eight digits of lanes (as digit_lanes gives them), leading zeros included: a byte
// swap puts them in reading order.
inline char *spell_eight_lanes(char *out, uint64_t lanes) {
    static_assert(std::endian::native == std::endian::little);
    const uint64_t text = __builtin_bswap64(lanes) + ascii_zeros;
    std::memcpy(out, &text, sizeof text);
    return out + 8;
}

// Writes the digits of lanes without leading zeros (one digit for 0). Stores eight bytes.
inline char *spell_lanes(char *out, uint64_t lanes) {
    // Leading zeros are the high-order zero bytes; the last digit always stays.
    const int skipped = std::countl_zero(lanes | 1) / 8;
    const uint64_t text = (__builtin_bswap64(lanes) >> (8 * skipped)) + ascii_zeros;
    std::memcpy(out, &text, sizeof text);
    return out + 8 - skipped;
}

// The times of consecutive time lines. A line's time usually exceeds the last one's by the same
// amount (a clock's half period), so the last time is kept as decimal digits and the
// difference's digits are added to them, eight digits per word, with no division:
//   1. m_digits[0], [1] and [2] hold the digits of m_time, one per byte as digit_lanes gives
//      them: digits 0 to 7, 8 to 15 and 16 to 23 (a time has at most 19).
//   2. m_step_digits holds the digits of m_step the same way, each plus 0xf6. Added to a digit
//      (and a carry), such a byte carries out of its byte exactly when the digits' sum reaches
//      ten, leaving the sum minus ten; a byte that does not carry keeps the sum plus 0xf6, which
//      is at least 0x80 and so found by its top bit. A word's carry out of its top digit goes
//      into the next word; the top word never carries out.
//   3. Times only grow, so the difference is never negative.
class TimeSpeller {
public:
    // The time of the last line (0 before the first: the header's "#0").
    uint64_t last() const { return m_time; }

    // Writes t >= the last time in decimal; stores up to 8 bytes past the returned end.
    char *spell(char *out, uint64_t t) {
        assert(t >= m_time);
        if (t - m_time != m_step)
            set_step(t - m_time);
        m_time = t;
        uint64_t low, middle;
        const bool low_carry = __builtin_add_overflow(m_digits[0], m_step_digits[0], &low);
        // At most one of the two additions of the middle word carries out.
        bool middle_carry = __builtin_add_overflow(m_digits[1], m_step_digits[1], &middle);
        middle_carry |= __builtin_add_overflow(middle, uint64_t{low_carry}, &middle);
        const uint64_t high = m_digits[2] + m_step_digits[2] + middle_carry;
        m_digits[0] = settle(low);
        m_digits[1] = settle(middle);
        m_digits[2] = settle(high);
        if (m_digits[2] != 0)
            return spell_eight_lanes(spell_eight_lanes(spell_lanes(out, m_digits[2]), m_digits[1]),
                                     m_digits[0]);
        if (m_digits[1] != 0)
            return spell_eight_lanes(spell_lanes(out, m_digits[1]), m_digits[0]);
        return spell_lanes(out, m_digits[0]);
    }

private:
    // The digits of a word of sums: a byte that did not carry drops its 0xf6 again.
    static uint64_t settle(uint64_t lanes) { return lanes - ((lanes >> 7) & every_byte) * 0xf6; }

    void set_step(uint64_t step) {
        constexpr uint64_t e8 = 100000000;
        m_step = step;
        m_step_digits[0] = digit_lanes(static_cast<uint32_t>(step % e8)) + 0xf6 * every_byte;
        m_step_digits[1] = digit_lanes(static_cast<uint32_t>(step / e8 % e8)) + 0xf6 * every_byte;
        m_step_digits[2] = digit_lanes(static_cast<uint32_t>(step / e8 / e8)) + 0xf6 * every_byte;
    }

    uint64_t m_time = 0;                             // the last time spelled
    uint64_t m_digits[3] = {};                       // its digits, eight a word, lowest first
    uint64_t m_step = 0;                             // the last difference of two times
    uint64_t m_step_digits[3] = {0xf6 * every_byte, 0xf6 * every_byte, 0xf6 * every_byte};
                                                     // its digits, each plus 0xf6
};

// The most a time line "#t\n" takes.
constexpr std::size_t longest_time_line = 1 + 20 + 1;
// Eight-byte stores reach at most this far past the end of a line.
constexpr std::size_t store_overrun = 8;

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
    // Each writes one line at out and returns its end; the caller has made room for it. They
    // take and return the output position so that a step keeps it in a register: a store of
    // text may alias any member, so a member would be reloaded after every store.
    char *write_value(char *out, uint32_t index) const;
    [[gnu::noinline]] char *write_rare_value(char *out, uint32_t index) const;  // vector, enumeration
    char *write_time(char *out, rt_time t);
    void put(std::string_view text);
    // Afterwards a whole time step fits: a time line and each trace's longest value line once.
    void make_room() {
        if (m_out > m_room_end)
            flush_buffer();
    }
    void flush_buffer() {
        m_sink->flush(m_buffer.get(), static_cast<std::size_t>(m_out - m_buffer.get()));
        m_out = m_buffer.get();
    }

    std::unique_ptr<ByteSink> m_sink;       // file, standard output or gzip stream
    bool m_enums;                           // enumeration variables are written
    bool m_started = false;                 // start has run
    bool m_finished = false;                // finish has run: nothing more is written
    std::unique_ptr<char[]> m_buffer;       // formatted text not yet flushed
    char *m_buffer_end = nullptr;           // end of m_buffer
    char *m_out = nullptr;                  // next free byte of m_buffer
    char *m_room_end = nullptr;             // last m_out at which a whole time step still fits
    std::size_t m_step_size = 0;            // bytes of the longest time step, stores past it included
    ChangeTracker m_tracker;                // value bytes and dirty list of every trace
    std::vector<VcdTrace> m_traces;         // one per trace of m_tracker
    std::vector<Literal> m_literals;        // literal names of the enumeration traces
    std::string m_literal_text;             // their characters
    TimeSpeller m_time_text;                // spells the "#t" lines' times; the header's is 0
};

void VcdWriter::put(std::string_view text) {
    while (!text.empty()) {
        if (m_out == m_buffer_end)
            flush_buffer();
        const std::size_t chunk = std::min(text.size(), static_cast<std::size_t>(m_buffer_end - m_out));
        std::memcpy(m_out, text.data(), chunk);
        m_out += chunk;
        text.remove_prefix(chunk);
    }
}

void VcdWriter::prepare_traces(const WaveLayout &layout) {
    m_traces.reserve(layout.traces.size());
    for (uint32_t index = 0; index < layout.traces.size(); ++index) {
        const HierVariable &variable = *layout.traces[index];
        VcdTrace trace{};
        if (variable.kind == ValueKind::enumeration)
            trace.form = TraceForm::enumeration;
        else
            trace.form = !variable.is_vector               ? TraceForm::scalar
                         : m_tracker.trace(index).contiguous ? TraceForm::packed_vector
                                                             : TraceForm::vector;

        std::size_t longest_value = variable.values.size();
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

        // A scalar's value takes the first character of its line; the others' precede it.
        std::string line = trace.form == TraceForm::scalar ? "?" : " ";
        line += identifier_code(index);
        line += '\n';
        assert(line.size() <= sizeof trace.line);
        std::memcpy(trace.line, line.data(), line.size());
        trace.line_size = static_cast<uint8_t>(line.size());
        m_step_size += 1 + longest_value + line.size();
        trace.first = m_tracker.trace(index).values[0];
        trace.width = m_tracker.trace(index).width;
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
                line = "$var reg " + std::to_string(m_tracker.trace(item.trace).width) + " ";
            }
            line += identifier_code(item.trace);
            line += ' ';
            line += variable.name;
            if (trace.form == TraceForm::packed_vector || trace.form == TraceForm::vector)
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
    make_room();
    for (uint32_t index = 0; index < m_traces.size(); ++index)
        m_out = write_value(m_out, index);
    put("$end\n");
}

void VcdWriter::start(const HierScope &top, uint32_t signal_count) {
    assert(!m_started);
    m_started = true;
    const WaveLayout layout = build_wave_layout(top, m_enums);
    m_tracker = ChangeTracker(layout, signal_count);
    prepare_traces(layout);
    // A step writes each trace at most once, so its text is at most as long as the initial dump.
    m_step_size += longest_time_line + store_overrun;
    const std::size_t capacity = std::max(buffer_size, 2 * m_step_size);
    m_buffer = std::make_unique<char[]>(capacity);
    m_buffer_end = m_buffer.get() + capacity;
    m_out = m_buffer.get();
    m_room_end = m_buffer_end - m_step_size;
    describe(layout);
}

// Scalars and packed vectors are tested for first, in that order: they are nearly every line
// of a run. The other forms are out of line, so that a step's loop keeps its registers.
inline char *VcdWriter::write_value(char *out, uint32_t index) const {
    const VcdTrace &trace = m_traces[index];
    if (trace.form == TraceForm::scalar) {
        std::memcpy(out, trace.line, sizeof trace.line);
        *out = vcd_values.chars[*trace.first];
        return out + trace.line_size;
    }
    if (trace.form == TraceForm::packed_vector) {
        *out++ = 'b';
        out = spell_contiguous(out, trace.first, trace.width, vcd_values);
        std::memcpy(out, trace.line, sizeof trace.line);
        return out + trace.line_size;
    }
    return write_rare_value(out, index);
}

char *VcdWriter::write_rare_value(char *out, uint32_t index) const {
    const VcdTrace &trace = m_traces[index];
    if (trace.form == TraceForm::vector) {
        *out++ = 'b';
        const uint8_t *const *values = m_tracker.trace(index).values;
        for (uint32_t element = 0; element < trace.width; ++element)
            *out++ = vcd_values.chars[*values[element]];
    } else {
        assert(trace.form == TraceForm::enumeration);
        *out++ = 's';
        const uint8_t position = *trace.first;
        if (position < trace.literal_count) {
            const Literal &literal = m_literals[trace.first_literal + position];
            std::memcpy(out, m_literal_text.data() + literal.offset, literal.size);
            out += literal.size;
        } else {
            *out++ = '?';
        }
    }
    std::memcpy(out, trace.line, sizeof trace.line);
    return out + trace.line_size;
}

inline char *VcdWriter::write_time(char *out, rt_time t) {
    *out++ = '#';
    out = m_time_text.spell(out, static_cast<uint64_t>(t));
    *out++ = '\n';
    return out;
}

void VcdWriter::record(rt_time t, std::span<const uint32_t> changed) {
    assert(m_started && !m_finished);
    const std::span<const uint32_t> dirty = m_tracker.dirty_traces(changed);
    if (dirty.empty())
        return;
    make_room();
    char *out = m_out;
    // The header ends at time 0, so changes of the first step at 0 follow it directly.
    if (static_cast<uint64_t>(t) != m_time_text.last())
        out = write_time(out, t);
    for (uint32_t index : dirty)
        out = write_value(out, index);
    m_out = out;
}

void VcdWriter::finish(rt_time end_time) {
    if (m_finished)
        return;
    m_finished = true;
    if (m_started) {
        if (static_cast<uint64_t>(end_time) > m_time_text.last()) {
            make_room();
            m_out = write_time(m_out, end_time);
        }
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
