#!/usr/bin/env bash
# Installs the Debian packages that lumivex_tb needs: "scripts/setup.sh run" only what building and
# running the program takes; plain "scripts/setup.sh" also what the tests and the benchmarks take.
set -euo pipefail

# The FST writer is built from the sources that verilator's package installs.
run_packages=(cmake g++ make zlib1g-dev verilator)
# GoogleTest and Google Benchmark; gtkwave's fst2vcd and vcd2fst read the tests' waveform files;
# valgrind runs the memory test and counts the benchmarks' instructions.
test_packages=(libgtest-dev libbenchmark-dev gtkwave valgrind)

case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run]" >&2; exit 1 ;;
esac
exec "$(dirname "$0")/install_missing.sh" "${packages[@]}"
