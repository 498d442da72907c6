#!/usr/bin/env bash
# Installs, by package name from Debian's registry, whatever the build and the tests need and the
# machine lacks. Nothing is downloaded from anywhere else.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-14 libclang-rt-14-dev clang-format
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 xvfb xauth imagemagick xdotool python3 fp-utils
  john-data wamerican libtext-names-perl python3-zxcvbn
  libssl-dev libargon2-dev syncthing
  g++-i686-linux-gnu qemu-user
  # Texts in every script under Wine (scripts/wine-prefix.sh links them): Latin, Greek, Cyrillic,
  # Hebrew and Arabic; CJK and Hangul; emoji and symbols.
  fonts-dejavu-core fonts-wqy-microhei fonts-symbola
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
