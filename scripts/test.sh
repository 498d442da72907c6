#!/usr/bin/env bash
# Runs every test: native unit tests, the same under ASan and UBSan, the fuzz targets, the Windows
# tests under Wine (x86_64), and the i686 build. Installs what the machine lacks first.
#   KVL_FUZZ_SECONDS  seconds per fuzz target (default 60; 0 only replays the corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KVL_JOBS:-2}

step() { printf '\n=== %s\n' "$*"; }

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

step "Fuzz targets"
scripts/fuzz.sh "${KVL_FUZZ_SECONDS:-60}"

step "Windows x86_64 build and tests under Wine"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"
# Windows need a display: the whole Wine run, its desktop process included, gets a virtual one.
xvfb-run -a -s "-screen 0 1024x768x24" scripts/wine-tests.sh build/win64

step "Windows i686 build"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# 32-bit programs cannot run here: the plug-in's export table is checked in the file.
tests/plugins/dict/check_exports.sh i686-w64-mingw32-objdump build/win32/bin/Plugins/Dict.dll

step "All tests passed"
