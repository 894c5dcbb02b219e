// A small hand-built design hierarchy for the waveform tests, with value bytes the test owns, the
// steps that drive a writer through it, and a reader of gzip files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/rt_abi.h"
#include "hierarchy.h"
#include "wave/wave_writer.h"

namespace wave_test {

// Signal ids of the fixture; a port of "dut" shares its actual's ids.
//   tb (top):        clk 0, btn1 1, led 2, cnt(3 downto 0) 3..6
//   tb.dut:          ports clk, led, cnt; count_int(27 downto 0) 7..34; state 35 (enumeration)
//   tb.dut.sub:      pair(0 to 1) 36..37
// Id 38 is a signal that the hierarchy does not show.
enum : uint32_t {
    clk = 0, btn1 = 1, led = 2, cnt = 3, count_int = 7, state = 35, pair = 36, hidden = 38,
    signal_count = 39
};

// Literal names of the state enumeration.
inline const char *const state_names[] = {"init", "led_1", "led_2", "led_3"};

struct Design {
    Design();
    Design(const Design &) = delete;
    Design &operator=(const Design &) = delete;

    uint8_t values[signal_count];           // current value of each signal id
    rtin_type_enum state_type;              // enumeration of "state"
    rtin_object port_in, port_out;          // records of the ports (for their mode)
    rtin_type_array unsigned_type;          // type of count_int, through an anonymous subtype
    rtin_subtype_composite count_subtype;   // unsigned(27 downto 0)
    rtin_object count_record;               // the signal record of count_int
    rt::HierScope top;                      // tb with its instances
};

// One time step: the signals that change and their new value bytes; they are reported as
// changed in this order.
struct Assign {
    uint32_t id;               // signal id
    uint8_t value;             // new value byte
};
struct Step {
    int64_t time;              // time of the step
    std::vector<Assign> assigns;
};

// Assigns std_logic characters to consecutive ids: bits(cnt, "01HU") sets cnt(3) to '0', ...
std::vector<Assign> bits(uint32_t first_id, const std::string &chars);
// Concatenates assignment lists.
std::vector<Assign> operator+(std::vector<Assign> left, const std::vector<Assign> &right);

// start, one record per step (after writing its values), then finish(end_time).
void drive(rt::WaveWriter &writer, Design &design, const std::vector<Step> &steps, int64_t end_time);

// A run long enough to flush a writer's buffers several times: step i, at (i + 1) * 1000, gives
// count_int the value i and toggles clk.
std::vector<Step> counting_run(int steps);

// A hierarchy named like the chaser, for the option-file tests (values unused).
rt::HierScope chaser_like_tree();

// The text of a gzip file, read through zlib.
std::string gunzip_file(const std::string &path);

}  // namespace wave_test
