#!/usr/bin/env bash
# Builds the native preset with the benchmark programs and runs them: the core's, whose
# arguments are these (for example --benchmark_filter=BM_Open), then kvl's at 100,000 items
# (KVL_BENCH_CLI_ROUNDS rounds, default 5; KVL_BENCH_CLI=0 skips it), then the key derivation's
# (KVL_BENCH_ARGON2_ROUNDS rounds, default 7; KVL_BENCH_ARGON2=0 skips it), then the rules'
# (the strength estimator on long passwords, the update list, the tree and search rules;
# KVL_BENCH_RULES=0 skips it). Not part of the tests:
# figures depend on the machine.
# With --window it builds the win64 preset instead and times Korvale.exe's main window under Wine
# on a virtual display, in a fresh Wine prefix inside the build folder; arguments go to that
# program ([ITEMS [ROUNDS]]).
#
#   scripts/bench.sh [BENCHMARK OPTIONS]
#   scripts/bench.sh --window [ITEMS [ROUNDS]]
#   KVL_BENCH_BUILD=build/q-native scripts/bench.sh      # another build folder (with --window too)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${1:-} = --window ]]; then
  shift
  build=${KVL_BENCH_BUILD:-build/win64}
  [[ $build = /* ]] || build=$root/$build
  cd "$root"
  cmake --preset win64 -B "$build" >/dev/null
  cmake --build "$build" -j "${KVL_JOBS:-2}" --target kvl_window_bench
  # Not the tests' prefix: a test run in the same folder keeps its own.
  export KVL_WINEPREFIX=$build/bench-wineprefix
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    scripts/wine-prefix.sh start "$KVL_WINEPREFIX"
    trap "scripts/wine-prefix.sh stop \"\$KVL_WINEPREFIX\"" EXIT
    # Xvfb has no window manager, for which Wine waits 2 s whenever a managed window closes.
    scripts/wine-run.sh reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null
    scripts/wine-run.sh "$@"' bench "$build/bench/kvl_window_bench.exe" "$@"
fi

build=${KVL_BENCH_BUILD:-build/native}
[[ $build = /* ]] || build=$root/$build

cd "$root"
cmake --preset native -B "$build" -DKVL_BENCH=ON >/dev/null
cmake --build "$build" -j "${KVL_JOBS:-2}" --target kvl_bench kvl_cli_bench kvl_argon2_bench \
  kvl_rules_bench
"$build/bench/kvl_bench" "$@"
if [[ ${KVL_BENCH_CLI:-1} != 0 ]]; then
  "$build/bench/kvl_cli_bench" "${KVL_BENCH_CLI_ROUNDS:-5}"
fi
if [[ ${KVL_BENCH_ARGON2:-1} != 0 ]]; then
  "$build/bench/kvl_argon2_bench" "${KVL_BENCH_ARGON2_ROUNDS:-7}"
fi
if [[ ${KVL_BENCH_RULES:-1} != 0 ]]; then
  "$build/bench/kvl_rules_bench"
fi
