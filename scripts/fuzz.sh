#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz and runs each for a bounded time
# (FUZZ_SECONDS, default 60) on a copy of its seed corpus. Fails on any crash, leak, timeout or
# sanitizer report; the input that caused it is kept in build-fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_missing.sh clang libclang-rt-14-dev cmake make zlib1g-dev verilator

seconds="${FUZZ_SECONDS:-60}"
build=build-fuzz
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

# The wave-opt target rewrites its input file for every run: keep it in memory where possible.
scratch="${TMPDIR:-/tmp}"
[ -n "${TMPDIR:-}" ] || { [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm; }
work="$(mktemp -d "$scratch/lumivex-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Leaks are searched at the end of every input; an undefined behaviour stops the run like a crash.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

status=0
for target in command_line wave_opt; do
  corpus="$work/$target/corpus"
  mkdir -p "$corpus" "$work/$target/tmp" "$build/artifacts/$target"
  cp fuzz/corpus/"$target"/* "$corpus"/
  log="$build/$target.log"
  echo "fuzzing $target for ${seconds}s (log: $log)"
  rc=0
  # Standard output carries the diagnostics of every rejected input; libFuzzer reports on stderr.
  TMPDIR="$work/$target/tmp" "$build/${target}_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
    -dict="fuzz/$target.dict" -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 \
    "$corpus" >/dev/null 2>"$log" || rc=$?
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    [ "$rc" -ne 0 ] || rc=1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  if [ "$rc" -ne 0 ]; then
    echo "$target: FAILED (status $rc); the end of its log:"
    tail -n 60 "$log"
    status=1
  fi
done
exit "$status"
