// Compares two waveforms by meaning: the same variables, and for each the same values at the same
// times once both are spelt alike (nine-valued logic as VCD's four values, enumeration codes of an
// FST as their literal names).
#pragma once

#include <map>
#include <string>

#include "vcd_reader.h"

namespace e2e {

// The enumeration tables of an FST as fst2vcd --extensions prints them: by identifier code of
// each variable that has one, its values' bit strings to their literal names.
using EnumTables = std::map<std::string, std::map<std::string, std::string>>;
EnumTables parse_enum_tables(const std::string &fst2vcd_text);

// Compares, for each variable, the value it holds at the end of every time step in which it
// changes, and the last time of both files; actual's values are decoded through tables (or made
// four-valued, strings aside) first. Empty when both agree; otherwise the first difference, in words.
std::string first_difference(const test_support::Vcd &expected, const test_support::Vcd &actual,
                             const EnumTables &tables = {});

}  // namespace e2e
