#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine in the prefix of the current test run.
# KVL_WINEPREFIX names the prefix (scripts/test.sh makes a fresh one per run).
set -euo pipefail
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${KVL_WINEPREFIX:-${WINEPREFIX:-$PWD/wineprefix}}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec "$(dirname "$0")/wine-path.sh" "$@"
