#!/usr/bin/env bash
# Runs the Windows tests of a build folder under Wine, in a fresh prefix inside it. Run it on a
# display (scripts/test.sh gives it a virtual one): Wine's desktop process starts with the prefix
# and must be able to open windows.
#   scripts/wine-tests.sh BUILD_DIR [ctest options]
#   KVL_WINE_LANE  names the prefix (BUILD_DIR/wineprefix-LANE), so lanes can run side by side
set -euo pipefail
build=$1
shift
prefix=$(cd "$build" && pwd)/wineprefix${KVL_WINE_LANE:+-$KVL_WINE_LANE}
scripts=$(dirname "$0")
echo "Wine tests of $build in $prefix on display ${DISPLAY:-none}"
trap '"$scripts/wine-prefix.sh" stop "$prefix"' EXIT
"$scripts/wine-prefix.sh" start "$prefix"
KVL_WINEPREFIX=$prefix ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"
