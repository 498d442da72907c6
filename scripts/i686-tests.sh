#!/usr/bin/env bash
# Runs the portable core's tests as 32-bit x86 code: built by Debian's i686 cross compiler
# (toolchain-i686-linux.cmake) and run under qemu-i386, since this kernel runs no 32-bit programs.
# The Windows i686 build only compiles; here the same portable code runs where size_t and
# pointers are 32 bits: crypto vectors, both document formats, the caps, the undo stack, saves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/i686-sysroot.sh
cmake --preset i686 >/dev/null
cmake --build --preset i686 -j "${KVL_JOBS:-2}"
ctest --preset i686
