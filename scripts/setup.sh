#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
set -euo pipefail
exec "$(dirname "$0")/install_missing.sh" cmake g++ make pkg-config libgtest-dev libgmock-dev \
  libbenchmark-dev zlib1g-dev verilator gtkwave valgrind
