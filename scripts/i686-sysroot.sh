#!/usr/bin/env bash
# Lays out the i686 libraries the 32-bit core tests link that Debian has no cross package for:
# libcrypto (the cipher of strong documents) and libargon2 (the oracle of our Argon2). apt-get
# fetches Debian's i386 packages by name into a private package list inside the build tree and
# they are unpacked there, so the machine needs no i386 architecture and nothing is installed.
#   scripts/i686-sysroot.sh [DIR]   (default build/i686-sysroot; toolchain-i686-linux.cmake reads it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath -m "${1:-build/i686-sysroot}")
packages=(libssl-dev:i386 libargon2-dev:i386)

[ -f "$root/.complete" ] && exit 0
rm -rf "$root"
mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/debs" "$root/unpacked"
apt=(-q -o APT::Architecture=i386 -o APT::Architectures::=i386 -o "Dir::State::Lists=$root/apt/lists"
  -o "Dir::Cache=$root/apt/cache" -o Dir::State::status=/dev/null -o APT::Sandbox::User=root)
apt-get "${apt[@]}" update >"$root/apt.log" 2>&1 || { cat "$root/apt.log"; exit 1; }
(cd "$root/debs" && apt-get "${apt[@]}" download "${packages[@]}") >>"$root/apt.log" 2>&1 ||
  { cat "$root/apt.log"; exit 1; }
for deb in "$root"/debs/*.deb; do dpkg-deb -x "$deb" "$root/unpacked"; done

# One include and one library folder, as find_package and find_library look for them: Debian
# keeps the architecture's own headers (openssl/configuration.h) in a folder of their own.
mkdir -p "$root/include" "$root/lib"
cp -r "$root"/unpacked/usr/include/openssl "$root/unpacked/usr/include/argon2.h" "$root/include/"
cp -r "$root"/unpacked/usr/include/i386-linux-gnu/openssl/. "$root/include/openssl/"
cp "$root"/unpacked/usr/lib/i386-linux-gnu/lib{crypto,argon2}.a "$root/lib/"
rm -rf "$root/apt" "$root/debs" "$root/unpacked"
touch "$root/.complete"
