#!/usr/bin/env bash
# Runs every test: native unit tests, the same under ASan and UBSan, the fuzz targets, the Windows
# tests under Wine (x86_64), the i686 build, and the core's tests as i686 code under qemu-i386.
# Installs what the machine lacks first.
#   KVL_FUZZ_SECONDS  seconds per fuzz target (default 60; 0 only replays the corpus)
#
# The Windows tests mostly wait on windows, so they run in two lanes, each with its own Wine prefix
# and virtual display, while the fuzz targets and the i686 build use the processor. At the end it
# prints the time each stretch and job took and the slowest Wine suites of each lane.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KVL_JOBS:-2}
start=$SECONDS
logs=build/test-logs
mkdir -p "$logs"
: >"$logs/times"
: >"$logs/times-side"

step() { printf '\n=== %s (%d s in)\n' "$*" $((SECONDS - start)); }
# A stretch of the run, one after the other. The time each took is shown at the end, with those of
# the jobs of the last one, which run side by side, so a run creeping towards an hour shows where
# it grew.
phase_name=
phase_began=0
phase() {
  [ -z "$phase_name" ] || printf '%s\t%d\n' "$phase_name" $((SECONDS - phase_began)) >>"$logs/times"
  phase_name=$1
  phase_began=$SECONDS
  [ -z "$1" ] || step "$1"
}
# Runs a job of the side-by-side stretch and notes its time; keeps its exit status.
timed() {
  local name=$1 began=$SECONDS status=0
  shift
  "$@" || status=$?
  printf '%s\t%d\n' "$name" $((SECONDS - began)) >>"$logs/times-side"
  return "$status"
}

phase "Dependencies"
scripts/install-deps.sh

phase "Native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

phase "Native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j "$jobs"

phase "Windows x86_64 build"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"

phase "Windows tests under Wine (two lanes), the fuzz targets, the i686 build and i686 core tests"
# The end-to-end suites of the second lane; everything else runs in the first.
lane2='^(korvale_e2e_tests|mintor_e2e_tests|plugins_e2e_tests|options_e2e_tests)$'
# Each lane's display number is fixed here, before either starts: two `xvfb-run -a` started
# together can both take the same free number.
free_display() {
  local n=$1
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}
display[1]=$(free_display 91)
display[2]=$(free_display $((display[1] + 1)))
lane() {
  local name=$1
  shift
  # Windows need a display: the whole Wine run, its desktop process included, gets a virtual one.
  KVL_WINE_LANE=$name xvfb-run -n "${display[$name]}" -e "$logs/xvfb-$name.log" \
    -s "-screen 0 1024x768x24" scripts/wine-tests.sh build/win64 "$@" >"$logs/wine-$name.log" 2>&1
}
: >"$logs/xvfb-1.log"
: >"$logs/xvfb-2.log"
timed "Wine lane 1" lane 1 -E "$lane2" &
lane_pid[1]=$!
timed "Wine lane 2" lane 2 -R "$lane2" &
lane_pid[2]=$!

# The fuzz targets and the i686 build take a processor each, side by side; the core's tests as
# 32-bit code (qemu-i386) build beside them on one job.
timed "Fuzz targets" scripts/fuzz.sh "${KVL_FUZZ_SECONDS:-60}" >"$logs/fuzz.log" 2>&1 &
fuzz=$!
timed "Core tests as i686 code" env KVL_JOBS=1 scripts/i686-tests.sh >"$logs/i686.log" 2>&1 &
i686=$!
status=0
cmake --preset win32 >/dev/null
timed "i686 build" cmake --build --preset win32 -j 1 || status=1
if wait "$fuzz"; then result=passed; else result=FAILED; status=1; fi
step "Fuzz targets: $result"
cat "$logs/fuzz.log"
if wait "$i686"; then result=passed; else result=FAILED; status=1; fi
step "Core tests as i686 code: $result"
cat "$logs/i686.log"
# 32-bit programs cannot run here: a 32-bit plug-in's export table is checked in the file.
scripts/check-exports.sh build/win32/bin/Plugins/Dict.dll \
  build/win32/tests/plugins/test_plugins/test_plugin.dll || status=1

for n in 1 2; do
  if wait "${lane_pid[$n]}"; then result=passed; else result=FAILED; status=1; fi
  step "Wine lane $n: $result"
  cat "$logs/wine-$n.log"
  if [ $result = FAILED ] && [ -s "$logs/xvfb-$n.log" ]; then
    echo "Output of its virtual display (Xvfb :${display[$n]}):"
    tail -n 20 "$logs/xvfb-$n.log"
  fi
done
phase ""

step "Times"
while IFS=$'\t' read -r name seconds; do
  printf '  %6d s  %s\n' "$seconds" "$name"
done <"$logs/times"
# The last stretch is as long as the longest of its jobs.
sort -t $'\t' -k 2 -rn "$logs/times-side" | while IFS=$'\t' read -r name seconds; do
  printf '  %6d s      %s\n' "$seconds" "$name"
done
for n in 1 2; do
  slowest=$(sed -n 's/^.* Test *#[0-9]*: \([^ ]*\) .* \([0-9][0-9.]*\) sec$/\2 \1/p' \
    "$logs/wine-$n.log" | sort -rn | head -n 5 | awk '{ printf "%s %.0f s, ", $2, $1 }')
  [ -z "$slowest" ] || echo "                slowest suites of Wine lane $n: ${slowest%, }"
done
total=$((SECONDS - start))
printf '  %6d s  Whole run (%d min)\n' "$total" $((total / 60))
if [ "$total" -gt 3000 ]; then
  echo "  Past 50 minutes: keep the run under an hour by moving suites between the Wine lanes" \
    "(lane2 above) or making the slowest ones quicker."
fi

[ $status = 0 ] || { step "Some tests FAILED"; exit 1; }

step "All tests passed"
