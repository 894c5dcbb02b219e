// The waveform tests' hand-built hierarchy, the steps that drive a writer, and their reader of
// gzip files.
#include "wave_fixture.h"

#include "std_logic_chars.h"

#include <zlib.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <stdexcept>

namespace wave_test {

namespace {

// The ids run consecutively from first_id, so first_id 3 with count 4 gives 3, 4, 5 and 6. Each
// value pointer aims into design.values, so the variable is usable only while that Design lives,
// and first_id + count must not exceed signal_count.
rt::HierVariable variable(Design &design, const std::string &scope_path, const std::string &name,
                          uint32_t first_id, uint32_t count) {
    rt::HierVariable v;
    v.name = name;
    v.path = scope_path + ":" + name;
    for (uint32_t id = first_id; id < first_id + count; ++id) {
        v.signal_ids.push_back(id);
        v.values.push_back(&design.values[id]);
    }
    return v;
}

// The width comes from the bounds in either direction: 27 and 0 give 28 ids, 0 and 1 give 2. The
// first id belongs to the left bound. Equal bounds would give one id and count as downto.
rt::HierVariable vector_variable(Design &design, const std::string &scope_path, const std::string &name,
                        uint32_t first_id, int32_t left, int32_t right) {
    const uint32_t count = static_cast<uint32_t>(std::abs(left - right) + 1);
    rt::HierVariable v = variable(design, scope_path, name, first_id, count);
    v.is_vector = true;
    v.left = left;
    v.right = right;
    v.dir = left >= right ? RT_DIR_DOWNTO : RT_DIR_TO;
    return v;
}

// Takes the variable by value and hands it back marked, so it can wrap a call to variable() or
// vector_variable(). The address of record is kept, so the record must outlive the result.
rt::HierVariable port(rt::HierVariable v, const rtin_object &record) {
    v.is_port = true;
    v.rti = &record;
    return v;
}

rt::HierScope scope(rt::ScopeKind kind, const std::string &name, const std::string &path,
                    const std::string &entity, const std::string &architecture) {
    rt::HierScope s;
    s.kind = kind;
    s.name = name;
    s.path = path;
    s.entity_name = entity;
    s.architecture_name = architecture;
    return s;
}

}  // namespace

// The tree built here stores addresses of this object's own members: value bytes, port records,
// the enumeration type and the signal record. A copy would still point into the original, which is
// why the class deletes copying.
Design::Design()
    : values(), state_type(), port_in(), port_out(), unsigned_type(), count_subtype(), count_record() {
    std::fill(std::begin(values), std::end(values), uint8_t{STD_U});
    // The state signal holds a position in state_names instead of a std_logic code, so it starts
    // at 0, "init", while the other ids start at 'U'.
    values[state] = 0;
    state_type.common.kind = RTIK_TYPE_E8;
    state_type.name = "state_t";
    // Must equal the number of entries in state_names, since the array itself carries no length.
    state_type.nbr = 4;
    state_type.names = state_names;
    port_in.common.kind = RTIK_PORT;
    port_in.common.mode = RTI_MODE_IN;
    port_in.name = "in_port";
    port_out.common.kind = RTIK_PORT;
    port_out.common.mode = RTI_MODE_OUT;
    port_out.name = "out_port";
    unsigned_type.common.kind = RTIK_TYPE_ARRAY;
    unsigned_type.name = "unsigned";
    count_subtype.common.kind = RTIK_SUBTYPE_ARRAY;
    // The type of count_int is reached in steps: count_record.type leads to count_subtype, whose
    // basetype leads to unsigned_type. The subtype gets no name here, so "unsigned" is found only
    // at the end of that chain.
    count_subtype.basetype = &unsigned_type.common;
    count_record.common.kind = RTIK_SIGNAL;
    count_record.name = "count_int";
    count_record.type = &count_subtype.common;

    top = scope(rt::ScopeKind::top_architecture, "tb", ":tb", "tb", "behav");
    top.variables.push_back(variable(*this, ":tb", "clk", clk, 1));
    top.variables.push_back(variable(*this, ":tb", "btn1", btn1, 1));
    top.variables.push_back(variable(*this, ":tb", "led", led, 1));
    top.variables.push_back(vector_variable(*this, ":tb", "cnt", cnt, 3, 0));

    rt::HierScope dut = scope(rt::ScopeKind::instance, "dut", ":tb:dut", "chaser", "rtl");
    // These ports reuse the ids of the top's signals, so one change to clk has to appear under
    // both :tb:clk and :tb:dut:clk.
    dut.variables.push_back(port(variable(*this, ":tb:dut", "clk", clk, 1), port_in));
    dut.variables.push_back(port(variable(*this, ":tb:dut", "led", led, 1), port_out));
    dut.variables.push_back(port(vector_variable(*this, ":tb:dut", "cnt", cnt, 3, 0), port_in));
    dut.variables.push_back(vector_variable(*this, ":tb:dut", "count_int", count_int, 27, 0));
    // back() is count_int, pushed just above, so this line must stay ahead of the push of state.
    // The variable gets a record without is_port being set.
    dut.variables.back().rti = &count_record;
    rt::HierVariable st = variable(*this, ":tb:dut", "state", state, 1);
    st.kind = rt::ValueKind::enumeration;
    st.enum_type = &state_type;
    dut.variables.push_back(st);

    rt::HierScope sub = scope(rt::ScopeKind::instance, "sub", ":tb:dut:sub", "pairs", "rtl");
    // The one ascending vector of the fixture: left 0 and right 1 give RT_DIR_TO, with id 36 for
    // pair(0) and 37 for pair(1).
    sub.variables.push_back(vector_variable(*this, ":tb:dut:sub", "pair", pair, 0, 1));
    // Scopes are moved in from the innermost outwards, so each must be complete before its move;
    // sub and dut are not to be used afterwards.
    dut.children.push_back(std::move(sub));
    top.children.push_back(std::move(dut));
}

// Character i goes to id first_id + i, so for a downto vector the string reads from the left bound
// as in VHDL. An empty string gives an empty list.
std::vector<Assign> bits(uint32_t first_id, const std::string &chars) {
    std::vector<Assign> assigns;
    for (std::size_t i = 0; i < chars.size(); ++i)
        assigns.push_back({first_id + static_cast<uint32_t>(i), test_support::std_logic_code(chars[i])});
    return assigns;
}

// The left list is a copy that grows, so the caller's list stays unchanged. If an id occurs in
// both, drive() writes the right-hand value last and reports the id twice.
std::vector<Assign> operator+(std::vector<Assign> left, const std::vector<Assign> &right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Values persist in design after the run, so a second drive() on the same Design starts from the
// last bytes written. A step without assignments still calls record(), with an empty list.
void drive(rt::WaveWriter &writer, Design &design, const std::vector<Step> &steps, int64_t end_time) {
    writer.start(design.top, signal_count);
    std::vector<uint32_t> changed;
    for (const Step &step : steps) {
        changed.clear();
        for (const Assign &assign : step.assigns) {
            // The bytes change before record() is called because the hierarchy holds pointers to
            // them: a writer that follows those pointers must find the new values.
            design.values[assign.id] = assign.value;
            changed.push_back(assign.id);
        }
        writer.record(step.time, changed);
    }
    writer.finish(end_time);
}

rt::HierScope chaser_like_tree() {
    // These variables get names and paths but no signal ids or value pointers, so the tree suits
    // tests of names and not drive().
    const auto named = [](const std::string &path, const std::string &name) {
        rt::HierVariable v;
        v.name = name;
        v.path = path + ":" + name;
        return v;
    };
    rt::HierScope top = scope(rt::ScopeKind::top_architecture, "lumivex_tb", ":lumivex_tb",
                              "lumivex_tb", "behavior");
    // The order of the names matters: the option-file tests compare their listings with it.
    for (const char *name : {"btn1", "btn2", "btn_n", "led1", "led2", "led3", "clk"})
        top.variables.push_back(named(":lumivex_tb", name));
    rt::HierScope circuit = scope(rt::ScopeKind::instance, "lumivex_0", ":lumivex_tb:lumivex_0",
                                  "lumivex", "arch_lumivex");
    for (const char *name : {"clk", "btn_n", "led1", "reset", "count"})
        circuit.variables.push_back(named(circuit.path, name));
    rt::HierScope counter = scope(rt::ScopeKind::instance, "compteur_base0",
                                  ":lumivex_tb:lumivex_0:compteur_base0", "compteur_base",
                                  "arch_compteur_base");
    for (const char *name : {"clk", "count", "count_int"})
        counter.variables.push_back(named(counter.path, name));
    circuit.children.push_back(std::move(counter));
    top.children.push_back(std::move(circuit));
    return top;
}

std::string gunzip_file(const std::string &path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr)
        throw std::runtime_error("cannot open " + path);
    std::string text;
    char block[65536];
    int got = 0;
    // gzread returns the number of bytes, 0 at the end and a negative value on error, so the loop
    // stops on both of the last two and the sign tells them apart afterwards.
    while ((got = gzread(file, block, sizeof block)) > 0)
        text.append(block, static_cast<std::size_t>(got));
    const bool failed = got < 0;
    // Closed before the throw, so the handle is released on the failing path too.
    gzclose(file);
    if (failed)
        throw std::runtime_error("corrupt gzip file " + path);
    return text;
}

// Step 0 is at time 1000 with count 0 and clk '1'; step 5 is at 6000 with a count ending in 0101
// and clk '0'. The 28 bits must match the width of count_int in Design, and to_string() puts the
// highest bit first, which lands on id 7, the left bound. Every step lists all 29 ids, including
// those whose value stays the same.
std::vector<Step> counting_run(int steps) {
    std::vector<Step> run;
    for (int i = 0; i < steps; ++i) {
        run.push_back({int64_t{1000} * (i + 1),
                       bits(count_int, std::bitset<28>(static_cast<unsigned long>(i)).to_string()) +
                           bits(clk, i % 2 == 0 ? "1" : "0")});
    }
    return run;
}

}  // namespace wave_test
