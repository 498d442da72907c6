#!/usr/bin/env bash
# Builds the fuzz targets, replays the committed corpus, then fuzzes each target for SECONDS
# (default 60; 0 only replays) on a scratch copy of its corpus. Fails on the first crash, leak,
# timeout or oversized allocation; the input that caused it is kept under the build folder.
#
#   scripts/fuzz.sh [SECONDS]
#   KVL_FUZZ_BUILD=build/q-fuzz scripts/fuzz.sh 600     # another build folder
#   KVL_FUZZ_TARGETS=fuzz_open scripts/fuzz.sh          # one target only
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVL_FUZZ_BUILD:-build/fuzz}
[[ $build = /* ]] || build=$root/$build
read -r -a targets <<<"${KVL_FUZZ_TARGETS:-fuzz_open fuzz_strong_open fuzz_roundtrip fuzz_dict fuzz_update_list fuzz_skin fuzz_fill_style fuzz_import}"

cd "$root"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${KVL_JOBS:-2}"

artifacts=$build/fuzz-findings
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Documents are small; the limits make a decoder that trusts a count or a length in the file
# fail here instead of merely running slowly.
options=(-max_len=4096 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=128)

for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  corpus=fuzz/corpus/$target
  echo "== $target: replaying $(find "$corpus" -type f | wc -l) committed inputs"
  "$binary" "${options[@]}" -artifact_prefix="$artifacts/$target-" "$corpus"/* 2>"$scratch/replay.log" ||
    { cat "$scratch/replay.log"; echo "FAILED: $target on the committed corpus"; exit 1; }

  [ "$seconds" -gt 0 ] || continue
  echo "== $target: fuzzing for $seconds s"
  cp -r "$corpus" "$scratch/$target"
  "$binary" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$scratch/$target" 2>"$scratch/$target.log" ||
    { tail -n 60 "$scratch/$target.log"; echo "FAILED: $target (finding in $artifacts)"; exit 1; }
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|Done )' "$scratch/$target.log" || true
done
echo "fuzzing passed"
