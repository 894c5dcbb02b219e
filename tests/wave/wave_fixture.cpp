// The waveform tests' hand-built hierarchy and their readers of VCD text, gzip files and tool
// output.
#include "wave_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wave_test {

namespace {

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

uint8_t code(char value) {
    const char *nine = "UX01ZWLH-";
    const char *found = std::strchr(nine, value);
    if (value == '\0' || found == nullptr)
        throw std::invalid_argument("not a std_logic character");
    return static_cast<uint8_t>(found - nine);
}

Design::Design()
    : values(), state_type(), port_in(), port_out(), unsigned_type(), count_subtype(), count_record() {
    std::fill(std::begin(values), std::end(values), uint8_t{STD_U});
    values[state] = 0;
    state_type.common.kind = RTIK_TYPE_E8;
    state_type.name = "state_t";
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
    dut.variables.push_back(port(variable(*this, ":tb:dut", "clk", clk, 1), port_in));
    dut.variables.push_back(port(variable(*this, ":tb:dut", "led", led, 1), port_out));
    dut.variables.push_back(port(vector_variable(*this, ":tb:dut", "cnt", cnt, 3, 0), port_in));
    dut.variables.push_back(vector_variable(*this, ":tb:dut", "count_int", count_int, 27, 0));
    dut.variables.back().rti = &count_record;
    rt::HierVariable st = variable(*this, ":tb:dut", "state", state, 1);
    st.kind = rt::ValueKind::enumeration;
    st.enum_type = &state_type;
    dut.variables.push_back(st);

    rt::HierScope sub = scope(rt::ScopeKind::instance, "sub", ":tb:dut:sub", "pairs", "rtl");
    sub.variables.push_back(vector_variable(*this, ":tb:dut:sub", "pair", pair, 0, 1));
    dut.children.push_back(std::move(sub));
    top.children.push_back(std::move(dut));
}

std::vector<Assign> bits(uint32_t first_id, const std::string &chars) {
    std::vector<Assign> assigns;
    for (std::size_t i = 0; i < chars.size(); ++i)
        assigns.push_back({first_id + static_cast<uint32_t>(i), code(chars[i])});
    return assigns;
}

std::vector<Assign> operator+(std::vector<Assign> left, const std::vector<Assign> &right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

void drive(rt::WaveWriter &writer, Design &design, const std::vector<Step> &steps, int64_t end_time) {
    writer.start(design.top, signal_count);
    std::vector<uint32_t> changed;
    for (const Step &step : steps) {
        changed.clear();
        for (const Assign &assign : step.assigns) {
            design.values[assign.id] = assign.value;
            changed.push_back(assign.id);
        }
        writer.record(step.time, changed);
    }
    writer.finish(end_time);
}

rt::HierScope chaser_like_tree() {
    const auto named = [](const std::string &path, const std::string &name) {
        rt::HierVariable v;
        v.name = name;
        v.path = path + ":" + name;
        return v;
    };
    rt::HierScope top = scope(rt::ScopeKind::top_architecture, "lumivex_tb", ":lumivex_tb",
                              "lumivex_tb", "behavior");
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

namespace {

std::vector<std::string> split_words(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string join(const std::vector<std::string> &parts) {
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : ".") + part;
    return text;
}

}  // namespace

ParsedVcd parse_vcd(const std::string &text) {
    ParsedVcd vcd;
    const std::string end_marker = "$enddefinitions";
    const std::size_t end = text.find(end_marker);
    if (end == std::string::npos)
        throw std::runtime_error("no $enddefinitions");
    const std::size_t header_end = text.find("$end", end + end_marker.size());
    vcd.header = text.substr(0, header_end + 4);

    const std::vector<std::string> words = split_words(text.substr(0, end));
    std::vector<std::string> scopes;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == "$scope") {
            scopes.push_back(words.at(i + 2));
            i += 3;
        } else if (word == "$upscope") {
            scopes.pop_back();
            ++i;
        } else if (word == "$var") {
            const std::string &id = words.at(i + 3);
            std::string name = words.at(i + 4);
            name = name.substr(0, name.find('['));
            std::vector<std::string> full = scopes;
            full.push_back(name);
            vcd.names[id].push_back(join(full));
            while (words.at(i) != "$end")
                ++i;
        } else if (!word.empty() && word[0] == '$') {
            while (words.at(i) != "$end")
                ++i;
        }
    }

    const std::vector<std::string> body = split_words(text.substr(header_end + 4));
    int64_t now = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const std::string &word = body[i];
        if (word[0] == '#') {
            now = std::stoll(word.substr(1));
            vcd.times.push_back(now);
        } else if (word == "$comment") {
            while (body.at(i) != "$end")
                ++i;
        } else if (word[0] == '$') {
            continue;  // $dumpvars, $end and the like
        } else if (std::strchr("bBrR", word[0]) != nullptr) {
            vcd.changes.push_back({now, body.at(i + 1), word.substr(1)});
            ++i;
        } else if (word[0] == 's' || word[0] == 'S') {
            vcd.changes.push_back({now, body.at(i + 1), word});
            ++i;
        } else {
            vcd.changes.push_back({now, word.substr(1), word.substr(0, 1)});
        }
    }
    return vcd;
}

std::vector<NamedChange> effective_changes(const ParsedVcd &vcd, std::string (*map)(const std::string &)) {
    std::map<std::string, std::string> current;
    std::vector<NamedChange> result;
    std::size_t i = 0;
    while (i < vcd.changes.size()) {
        const int64_t time = vcd.changes[i].time;
        std::map<std::string, std::string> step;
        for (; i < vcd.changes.size() && vcd.changes[i].time == time; ++i) {
            const VcdChange &change = vcd.changes[i];
            const auto names = vcd.names.find(change.code);
            if (names == vcd.names.end())
                throw std::runtime_error("undeclared code " + change.code);
            for (const std::string &name : names->second)
                step[name] = map != nullptr ? map(change.value) : change.value;
        }
        for (const auto &[name, value] : step) {
            const auto found = current.find(name);
            if (found == current.end() || found->second != value) {
                current[name] = value;
                result.push_back({time, name, value});
            }
        }
    }
    return result;
}

std::string nine_to_four(const std::string &value) {
    if (!value.empty() && value[0] == 's')
        return value;
    std::string four = value;
    for (char &c : four) {
        switch (c) {
        case '0': case 'L': case 'l': c = '0'; break;
        case '1': case 'H': case 'h': c = '1'; break;
        case 'Z': case 'z': c = 'z'; break;
        default: c = 'x'; break;
        }
    }
    return four;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string gunzip_file(const std::string &path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr)
        throw std::runtime_error("cannot open " + path);
    std::string text;
    char block[65536];
    int got = 0;
    while ((got = gzread(file, block, sizeof block)) > 0)
        text.append(block, static_cast<std::size_t>(got));
    const bool failed = got < 0;
    gzclose(file);
    if (failed)
        throw std::runtime_error("corrupt gzip file " + path);
    return text;
}

int run_command(const std::string &command, std::string *output) {
    std::FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0)
        if (output != nullptr)
            output->append(block, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool tool_available(const std::string &name) {
    return run_command("command -v " + name + " >/dev/null 2>&1", nullptr) == 0;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/wave_test.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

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
