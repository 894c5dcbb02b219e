#!/usr/bin/env bash
# Sets up, builds the program (Release, without the tests and benchmarks) and simulates the chaser
# for a few seconds of simulated time, writing the waveform to lumivex.vcd.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_TESTS=OFF -DLUMIVEX_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target lumivex_tb
build/testbench/lumivex_tb --stop-time="${STOP_TIME:-7sec}" --vcd="${VCD:-lumivex.vcd}" --vcd-enums
echo "waveform written to ${VCD:-lumivex.vcd}"
