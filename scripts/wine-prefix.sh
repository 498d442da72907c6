#!/usr/bin/env bash
# scripts/wine-prefix.sh start DIR: makes a fresh 64-bit Wine prefix in DIR and keeps one
# wineserver up for it; scripts/wine-prefix.sh stop DIR ends that server.
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
case "$action" in
  start)
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$(dirname "$0")/wine-path.sh" wineboot -i >/dev/null 2>&1
    "$wineserver" -w
    "$wineserver" -p
    # Start Wine's background services now, with nothing of ours as their output: services started
    # by the first test would inherit its output pipe and keep the test runner waiting for ever.
    "$(dirname "$0")/wine-path.sh" cmd /c exit </dev/null >/dev/null 2>&1 || true
    ;;
  stop)
    "$wineserver" -k 2>/dev/null || true
    ;;
esac
