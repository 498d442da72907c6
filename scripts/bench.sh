#!/usr/bin/env bash
# Builds the native preset with the benchmark program and runs it; arguments go to the program
# (for example --benchmark_filter=BM_Open). Not part of the tests: figures depend on the machine.
#
#   scripts/bench.sh [BENCHMARK OPTIONS]
#   KVL_BENCH_BUILD=build/q-native scripts/bench.sh      # another build folder
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVL_BENCH_BUILD:-build/native}
[[ $build = /* ]] || build=$root/$build

cd "$root"
cmake --preset native -B "$build" -DKVL_BENCH=ON >/dev/null
cmake --build "$build" -j "${KVL_JOBS:-2}" --target kvl_bench
"$build/bench/kvl_bench" "$@"
