#!/usr/bin/env bash
# Builds Korvale and starts it under Wine on your display. Without a display it runs Korvale on a
# virtual one with a sample document and writes screenshots (scripts/screenshot.sh).
# Arguments go to Korvale (a document path, for example).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  exec scripts/screenshot.sh
fi
scripts/install-deps.sh
cmake --preset native >/dev/null && cmake --build --preset native -j "${KVL_JOBS:-2}" --target kvl
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j "${KVL_JOBS:-2}" --target Korvale Mintor
# A Wine prefix of its own that lives between runs, so settings and documents stay.
export WINEPREFIX=$PWD/build/run-wineprefix WINEARCH=win64 WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || scripts/wine-path.sh wineboot -i >/dev/null 2>&1
# Fonts with the glyphs of every script (again on every run: a prefix made before they were set).
scripts/wine-prefix.sh fonts "$WINEPREFIX"
KVL_WINEPREFIX=$WINEPREFIX exec scripts/wine-run.sh build/win64/bin/Korvale.exe "$@"
