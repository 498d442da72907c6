#!/usr/bin/env bash
# Runs every test: native unit tests, the same under ASan and UBSan, the fuzz targets, the Windows
# tests under Wine (x86_64), and the i686 build. Installs what the machine lacks first.
#   KVL_FUZZ_SECONDS  seconds per fuzz target (default 60; 0 only replays the corpus)
#
# The Windows tests mostly wait on windows, so they run in two lanes, each with its own Wine prefix
# and virtual display, while the fuzz targets and the i686 build use the processor.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KVL_JOBS:-2}
start=$SECONDS

step() { printf '\n=== %s (%d s in)\n' "$*" $((SECONDS - start)); }

step "Dependencies"
scripts/install-deps.sh

step "Native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

step "Native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j "$jobs"

step "Windows x86_64 build"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"

step "Windows tests under Wine (two lanes), the fuzz targets and the i686 build"
logs=build/test-logs
mkdir -p "$logs"
# The end-to-end suites of the second lane; everything else runs in the first.
lane2='^(korvale_e2e_tests|mintor_e2e_tests|plugins_e2e_tests|options_e2e_tests)$'
lane() {
  local name=$1
  shift
  # Windows need a display: the whole Wine run, its desktop process included, gets a virtual one.
  KVL_WINE_LANE=$name xvfb-run -a -s "-screen 0 1024x768x24" scripts/wine-tests.sh build/win64 "$@" \
    >"$logs/wine-$name.log" 2>&1
}
lane 1 -E "$lane2" &
lane1=$!
lane 2 -R "$lane2" &
lane2_pid=$!

# The fuzz targets and the i686 build take a processor each, side by side.
scripts/fuzz.sh "${KVL_FUZZ_SECONDS:-60}" >"$logs/fuzz.log" 2>&1 &
fuzz=$!
status=0
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j 1 || status=1
if wait "$fuzz"; then result=passed; else result=FAILED; status=1; fi
step "Fuzz targets: $result"
cat "$logs/fuzz.log"
# 32-bit programs cannot run here: a 32-bit plug-in's export table is checked in the file.
scripts/check-exports.sh build/win32/bin/Plugins/Dict.dll \
  build/win32/tests/plugins/test_plugins/test_plugin.dll || status=1

for n in 1 2; do
  pid=$lane1
  [ $n = 2 ] && pid=$lane2_pid
  if wait "$pid"; then result=passed; else result=FAILED; status=1; fi
  step "Wine lane $n: $result"
  cat "$logs/wine-$n.log"
done
[ $status = 0 ] || { step "Some tests FAILED"; exit 1; }

step "All tests passed"
