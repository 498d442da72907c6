#!/usr/bin/env bash
# Runs the Windows tests of a build folder under Wine, in a fresh prefix inside it. Run it on a
# display (scripts/test.sh gives it a virtual one): Wine's desktop process starts with the prefix
# and must be able to open windows.
#   scripts/wine-tests.sh BUILD_DIR [ctest options]
set -euo pipefail
build=$1
shift
prefix=$(cd "$build" && pwd)/wineprefix${KVL_WINE_LANE:+-$KVL_WINE_LANE}
scripts=$(dirname "$0")
"$scripts/wine-prefix.sh" start "$prefix"
trap '"$scripts/wine-prefix.sh" stop "$prefix"' EXIT
KVL_WINEPREFIX=$prefix ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"
