#!/usr/bin/env bash
# Unpacks the portable package into a fresh Wine prefix's drive C: and runs the package checks
# there, as a user who has nothing but the zip would start it.
#   tests/about/package_test.sh ZIP TEST_EXE
set -euo pipefail
zip=$1
test_exe=$2
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
prefix=$(cd "$(dirname "$zip")" && pwd)/test-wineprefix
"$scripts/wine-prefix.sh" start "$prefix"
trap '"$scripts/wine-prefix.sh" stop "$prefix"' EXIT
(cd "$prefix/drive_c" && cmake -E tar xf "$zip")
KVL_WINEPREFIX=$prefix "$scripts/wine-run.sh" "$test_exe" --gtest_brief=1
