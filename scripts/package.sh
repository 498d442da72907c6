#!/usr/bin/env bash
# Writes the portable packages build/package/Korvale-x86_64.zip and build/package/Korvale-i686.zip:
# a folder Korvale\ with Korvale.exe, Mintor.exe, Korvale.chm, the skins and plug-ins the build
# makes, and a read-me. Builds what is needed first (the Package target of each Windows build).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KVL_JOBS:-2}

scripts/install-deps.sh
mkdir -p build/package
for preset in win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target Package
done
cp build/win64/package/Korvale-x86_64.zip build/win32/package/Korvale-i686.zip build/package/
echo "Packages: build/package/Korvale-x86_64.zip build/package/Korvale-i686.zip"
