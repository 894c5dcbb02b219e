#!/usr/bin/env bash
# Benchmarks of lumivex_tb: builds Release in build-bench, times each case, and prints one row per
# case (median wall time, ns per clock cycle, peak RSS, waveform bytes and MB/s) against its
# budget, then the memory checks, the steady-state instructions per clock cycle (callgrind) with
# their shares by part of the program, and the kernel's micro-benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

# BENCH_RUNS: runs per case (5); BENCH_QUICK=1 skips the full run; BENCH_CALLGRIND=0 the
# instruction counts; BENCH_MICRO=0 the micro-benchmarks. Exit status: 0 all within budget, 2 some
# over, 1 the build or a run failed.
runs="${BENCH_RUNS:-5}"
quick="${BENCH_QUICK:-0}"
callgrind="${BENCH_CALLGRIND:-1}"
micro="${BENCH_MICRO:-1}"
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "BENCH_RUNS must be a positive whole number, not '$runs'" >&2
  exit 1
fi

build=build-bench
scripts/setup.sh
work="$(mktemp -d "${TMPDIR:-/tmp}/lumivex-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "building Release in $build"
# Debug information changes no instruction; it lets callgrind tell inlined code by its source file.
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DCMAKE_C_FLAGS=-g &&
       cmake --build "$build" -j"$(nproc)" --target lumivex_tb measure kernel_bench; } \
     >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "build failed" >&2
  exit 1
fi
# PROGRAM=path measures another build of the program (e.g. an earlier commit) against the same cases.
program="${PROGRAM:-$build/testbench/lumivex_tb}"
measure="$build/bench/measure"

# One clock cycle of the testbench is 83.333 us; simulated times are in femtoseconds.
clock_fs=83333000000
end_of_time_fs=9223372023031000000   # the last time step of a run without a stop time
sec_fs=1000000000000000

over=0
rows=()
max_rss=0   # KiB, the largest peak of every case

# ---------------------------------------------------------------------------------------------
# bench_case NAME SIM_FS BUDGET_TEXT BUDGET_SECONDS WAVE_OPTION [ARGS...]: runs the program
# $runs times through measure, with WAVE_OPTION=FILE unless it is "-" (the file is deleted after
# every run), and adds one row to the table. Sets case_wall (median, s) and case_rss (max, KiB).
# A budget of "-" has no limit.
# ---------------------------------------------------------------------------------------------
bench_case() {
  local name="$1" sim_fs="$2" budget_text="$3" budget_s="$4" wave_option="$5"
  shift 5
  local walls=() rss=0 bytes="-" wave_file="" verdict="-" i
  [ "$wave_option" = "-" ] || wave_file="$work/wave"
  for ((i = 1; i <= runs; i++)); do
    local args=("$@")
    [ -z "$wave_file" ] || args+=("$wave_option=$wave_file")
    local line wall_ns maxrss status
    line="$("$measure" --log="$work/run.log" -- "$program" "${args[@]}")"
    read -r wall_ns maxrss status <<<"$line"
    if [ "$status" -ne 0 ]; then
      echo "$name: run $i ended with status $status; its output:" >&2
      tail -n 20 "$work/run.log" >&2
      exit 1
    fi
    walls+=("$wall_ns")
    [ "$maxrss" -le "$rss" ] || rss="$maxrss"
    if [ -n "$wave_file" ]; then
      bytes="$(stat -c %s "$wave_file")"
      rm -f "$wave_file"
    fi
  done
  case_wall="$(printf '%s\n' "${walls[@]}" | sort -n |
               awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                        printf "%.6f", m / 1e9 }')"
  case_rss="$rss"
  [ "$rss" -le "$max_rss" ] || max_rss="$rss"

  if [ "$budget_s" != "-" ]; then
    if awk -v w="$case_wall" -v b="$budget_s" 'BEGIN { exit !(w <= b) }'; then
      verdict=PASS
    else
      verdict=OVER
      over=1
    fi
  fi
  rows+=("$(awk -v name="$name" -v wall="$case_wall" -v sim="$sim_fs" -v clk="$clock_fs" \
                -v rss="$rss" -v bytes="$bytes" -v budget="$budget_text" -v verdict="$verdict" '
    BEGIN {
      written = (bytes == "-") ? "-" : sprintf("%.1f MB", bytes / 1e6)
      rate = (bytes == "-") ? "-" : sprintf("%.1f", bytes / 1e6 / wall)
      printf "%-16s %9.3f %9.1f %8.2f %11s %8s   %-20s %s\n",
             name, wall, wall * 1e9 / (sim / clk), rss / 1024, written, rate, budget, verdict
    }')")
  echo "  $name: done"
}

echo "running each case $runs times (median wall time, peak RSS over the runs)"

# The full run and the 1000 s run have no wall-time budget of their own: wall time varies from
# run to run here, so their budgets are the instruction counts below, and PROGRAM= compares two
# builds on these rows side by side in one session.

if [ "$quick" != "1" ]; then
  bench_case "full run" "$end_of_time_fs" "-" - -
  full_rss="$case_rss"
fi
bench_case "1000 s" $((1000 * sec_fs)) "-" - - --stop-time=1000sec
long_rss="$case_rss"
bench_case "100 s" $((100 * sec_fs)) "reference" - - --stop-time=100sec
twice="$(awk -v b="$case_wall" 'BEGIN { printf "%.3f", 2 * b }')"
thrice="$(awk -v b="$case_wall" 'BEGIN { printf "%.3f", 3 * b }')"
bench_case "100 s --vcd" $((100 * sec_fs)) "<= 2x ref: $twice s" "$twice" --vcd --stop-time=100sec
bench_case "100 s --vcdgz" $((100 * sec_fs)) "-" - --vcdgz --stop-time=100sec
bench_case "100 s --fst" $((100 * sec_fs)) "<= 3x ref: $thrice s" "$thrice" --fst --stop-time=100sec
bench_case "10 s" $((10 * sec_fs)) "RSS reference" - - --stop-time=10sec
short_rss="$case_rss"

echo
printf "%-16s %9s %9s %8s %11s %8s   %-20s %s\n" \
  case "wall s" "ns/cycle" "RSS MiB" written "MB/s" budget verdict
printf '%s\n' "${rows[@]}"

# Memory: every case within 8 MiB, and the longest run's peak within 10 % of the 10 s run's.
if [ "$quick" = "1" ]; then
  flat_name="1000 s"
  flat_rss="$long_rss"
else
  flat_name="full run"
  flat_rss="$full_rss"
fi
echo
memory_check() {
  local text="$1" ok="$2"
  if [ "$ok" = 1 ]; then
    printf "%-70s PASS\n" "$text"
  else
    printf "%-70s OVER\n" "$text"
    over=1
  fi
}
memory_check "$(awk -v m="$max_rss" 'BEGIN { printf "peak RSS of every case <= 8 MiB (largest %.2f MiB)", m / 1024 }')" \
  "$(awk -v m="$max_rss" 'BEGIN { print (m <= 8 * 1024) ? 1 : 0 }')"
memory_check "$(awk -v a="$flat_rss" -v b="$short_rss" -v n="$flat_name" \
  'BEGIN { printf "peak RSS flat: %s %.2f MiB vs 10 s %.2f MiB, within 10 %%", n, a / 1024, b / 1024 }')" \
  "$(awk -v a="$flat_rss" -v b="$short_rss" 'BEGIN { d = a - b; if (d < 0) d = -d; print (d <= 0.1 * b) ? 1 : 0 }')"

# ---------------------------------------------------------------------------------------------
# Instructions per clock cycle in steady state: callgrind counts of a 4 s run minus those of a
# 2 s run (so start-up and elaboration cancel out), over the 24000 clock cycles in between. These
# counts repeat exactly from run to run, unlike wall times. bench/callgrind_shares.awk splits them
# into the model, the standard packages, the kernel (with the __rt_* shims), the waveform writers
# and the rest.
# ---------------------------------------------------------------------------------------------
steady_cycles=24000

# callgrind_case NAME WAVE_OPTION: prints the per-class differences of NAME's two runs to
# $work/NAME.shares (WAVE_OPTION "-" for none).
callgrind_case() {
  local name="$1" wave_option="$2" stop
  for stop in 2 4; do
    local args=(--stop-time="${stop}sec")
    [ "$wave_option" = "-" ] || args+=("$wave_option=$work/cg.wave")
    if ! valgrind -q --tool=callgrind --callgrind-out-file="$work/$name.$stop.out" \
           "$program" "${args[@]}" >"$work/cg.log" 2>&1; then
      echo "callgrind of $name (${stop} s) failed; its output:" >&2
      tail -n 20 "$work/cg.log" >&2
      exit 1
    fi
    rm -f "$work/cg.wave"
  done
  awk -f bench/callgrind_shares.awk "$work/$name.4.out" "$work/$name.2.out" >"$work/$name.shares"
}

# callgrind_row NAME BUDGET SHARES...: one row, the sum of the SHARES files (a file named with a
# leading "-" is subtracted) per clock cycle, marked against BUDGET ("-" for none).
callgrind_row() {
  local name="$1" budget="$2" files=() f verdict="-" line
  shift 2
  for f in "$@"; do files+=("$f"); done
  line="$(for f in "${files[@]}"; do
            if [ "${f#-}" != "$f" ]; then awk -F'\t' -v OFS='\t' '{ $4 = -$4; print }' "$work/${f#-}.shares"
            else cat "$work/$f.shares"; fi
          done | awk -F'\t' -v n="$steady_cycles" '
    { c[$1] += $4; total += $4; if ($1 == "kernel" && $2 == "model") reached += $4 }
    END { printf "%.1f %.1f %.1f %.1f %.1f %.1f %.1f", total / n, c["model"] / n, c["ieee"] / n,
                 c["kernel"] / n, reached / n, c["writers"] / n, c["rest"] / n }')"
  local total model ieee kernel reached writers rest
  read -r total model ieee kernel reached writers rest <<<"$line"
  if [ "$budget" != "-" ]; then
    if awk -v t="$total" -v b="$budget" 'BEGIN { exit !(t <= b) }'; then verdict=PASS; else verdict=OVER; over=1; fi
    budget="<= $budget"
  fi
  printf "%-14s %9s %8s %8s %8s %10s %8s %8s   %-9s %s\n" \
    "$name" "$total" "$model" "$ieee" "$kernel" "($reached)" "$writers" "$rest" "$budget" "$verdict"
}

if [ "$callgrind" != "0" ]; then
  echo
  if ! command -v valgrind >/dev/null; then
    echo "instructions per clock cycle: skipped, valgrind is not installed (scripts/setup.sh installs it)"
  else
    echo "instructions per clock cycle (callgrind; a 4 s run minus a 2 s run, over $steady_cycles clock cycles)"
    callgrind_case none -
    callgrind_case vcd --vcd
    printf "%-14s %9s %8s %8s %8s %10s %8s %8s   %-9s %s\n" \
      case "Ir/cycle" model "std pkg" kernel "(in model)" writers rest budget verdict
    callgrind_row "no waveform" 1250 none
    callgrind_row "--vcd" - vcd
    callgrind_row "--vcd adds" 600 vcd -none
    # Where the program has no debug information, inlined code counts with the function it is in.
    if grep -qE '^f[il]=\([0-9]+\) .*/(runtime|circuit)/' "$work/none.4.out"; then
      echo "shares by source file; \"(in model)\": the kernel's code inlined into the model's processes"
    else
      echo "shares by function name only ($program has no debug information): inlined code counts with its caller"
    fi
    echo "largest functions of \"rest\" with --vcd:"
    awk -F'\t' -v n="$steady_cycles" '$1 == "rest" { c[$3] += $4 } END { for (f in c) if (c[f] >= 0.05 * n) printf "%12.1f  %s\n", c[f] / n, f }' \
      "$work/vcd.shares" | sort -nr | head -n 3
  fi
fi

if [ "$micro" != "0" ]; then
  echo
  echo "micro-benchmarks ($build/bench/kernel_bench)"
  # The library's context lines go to standard error; the table and any error rows to standard output.
  "$build/bench/kernel_bench" 2>/dev/null
fi

if [ "$over" -ne 0 ]; then
  echo
  echo "some budgets are OVER"
  exit 2
fi
