#!/usr/bin/env bash
# scripts/wine-prefix.sh start DIR: makes a fresh 64-bit Wine prefix in DIR and keeps one
# wineserver up for it; scripts/wine-prefix.sh stop DIR ends that server.
#
# wineboot's output goes to DIR.boot.log, and is printed when the prefix cannot be made: a
# wineboot that dies half-way leaves a prefix the tests fail in without a word. The prefix is
# checked once wineboot is done (both registry files written, its wineserver up) and made again
# once if it is not whole. Only one prefix of this tree is made at a time (a lock on
# build/wineboot.lock): two wineboots at once, beside the compilers, is when one was seen to die.
# The prefix's fonts are then set so that texts in every script show (set_fonts below);
# scripts/wine-prefix.sh fonts DIR sets them in a prefix made otherwise.
#   KVL_WINEBOOT_TIMEOUT  seconds one wineboot may take (default 180; it takes 6-20 s)
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
scripts=$(cd "$(dirname "$0")" && pwd)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
boot_log=$WINEPREFIX.boot.log
boot_timeout=${KVL_WINEBOOT_TIMEOUT:-180}

# A prefix's wineserver works in a folder named after the prefix's device and inode numbers.
server_alive() {
  local dev ino id p
  read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
  id=$(printf 'server-%x-%x' "$dev" "$ino")
  for p in /proc/[0-9]*; do
    case $(readlink "$p/cwd" 2>/dev/null) in */"$id") return 0 ;; esac
  done
  return 1
}

# Our windows ask for Tahoma, which Wine only has with Debian's fonts-wine (a recommendation we do
# not install; its Tahoma lacks Greek and Hebrew anyway). Tahoma becomes DejaVu Sans (Latin, Greek,
# Cyrillic, Hebrew, Arabic), which falls back through font links to WenQuanYi Micro Hei (CJK,
# Hangul) and Symbola (emoji and symbols); the skins' DejaVu fonts get the same links
# (scripts/install-deps.sh installs all three). The links hang on names Wine leaves alone: Wine
# rewrites the links of Tahoma, Microsoft Sans Serif and Lucida Sans Unicode to its defaults
# whenever a process of another ANSI code page starts, and our programs run in UTF-8.
set_fonts() {
  local substitutes='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  local links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  local fallbacks='wqy-microhei.ttc,WenQuanYi Micro Hei\0Symbola_hint.ttf,Symbola'
  local face
  "$scripts/wine-path.sh" reg add "$substitutes" /v Tahoma /d "DejaVu Sans" /f
  "$scripts/wine-path.sh" reg add "$links" /v "DejaVu Sans" /t REG_MULTI_SZ /d "$fallbacks" /f
  # The skins' fonts lack Hebrew (the serif one Arabic too). Through DejaVu Sans the serif one
  # shows Arabic letters, though unjoined; Hebrew stayed boxes in both under Wine 8 all the same.
  for face in "DejaVu Sans Mono" "DejaVu Serif"; do
    "$scripts/wine-path.sh" reg add "$links" /v "$face" /t REG_MULTI_SZ \
      /d "DejaVuSans.ttf,DejaVu Sans\\0$fallbacks" /f
  done
}

# One try at a prefix. On failure, sets `problem` to what was wrong and returns 1. Wine's
# processes get neither the lock (fd 9) nor our output: the persistent ones outlive this script.
make_prefix() {
  local status=0 f
  "$wineserver" -k 9>&- 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  # Wine's errors (not its fixme notes) are what tells why a wineboot died.
  WINEDEBUG=fixme-all timeout -k 10 "$boot_timeout" "$scripts/wine-path.sh" wineboot -i \
    </dev/null >>"$boot_log" 2>&1 9>&- || status=$?
  if [ "$status" = 124 ]; then
    problem="wineboot did not finish in $boot_timeout s"
  elif [ "$status" != 0 ]; then
    problem="wineboot exited with status $status"
  fi
  # The registry files are written when the server ends.
  if ! timeout 60 "$wineserver" -w 9>&-; then
    problem=${problem:-"its wineserver did not end after wineboot"}
  fi
  if [ -z "${problem:-}" ]; then
    for f in system.reg user.reg; do
      [ -s "$WINEPREFIX/$f" ] || problem="${problem:+$problem; }$f missing after wineboot"
    done
  fi
  if [ -z "${problem:-}" ]; then
    "$wineserver" -p 9>&-
    # Start Wine's background services now, with nothing of ours as their output: services started
    # by the first test would inherit its output pipe and keep the test runner waiting for ever.
    timeout 60 "$scripts/wine-path.sh" cmd /c exit </dev/null >>"$boot_log" 2>&1 9>&- || true
    set_fonts </dev/null >>"$boot_log" 2>&1 9>&- || problem="its fonts could not be set"
    server_alive || problem="its wineserver is not running"
  fi
  [ -z "${problem:-}" ] && return 0
  {
    echo "--- not whole: $problem (load: $(cut -d' ' -f1-3 /proc/loadavg))"
    ls -la "$WINEPREFIX" 2>&1 || true
  } >>"$boot_log"
  "$wineserver" -k 9>&- 2>/dev/null || true
  return 1
}

case "$action" in
  start)
    lock=$(dirname "$scripts")/build/wineboot.lock
    mkdir -p "$(dirname "$lock")" "$(dirname "$WINEPREFIX")"
    exec 9>>"$lock"
    waited=$SECONDS
    if ! flock -w 900 9; then
      echo "wine-prefix: another Wine prefix was still being made after 900 s ($lock)" >&2
      exit 1
    fi
    started=$SECONDS
    : >"$boot_log"
    for try in 1 2; do
      problem=
      logged=$(wc -l <"$boot_log")
      echo "--- wineboot, try $try, display ${DISPLAY:-none}, $(date '+%F %T')" >>"$boot_log"
      make_prefix && break
      if [ "$try" = 1 ]; then
        echo "wine-prefix: the prefix $WINEPREFIX was not whole ($problem); making it again." \
          "Its wineboot's output:" >&2
        sed 's/^/  /' "$boot_log" >&2
      else
        echo "wine-prefix: the prefix $WINEPREFIX could not be made ($problem). The second" \
          "wineboot's output ($boot_log):" >&2
        tail -n +$((logged + 1)) "$boot_log" | sed 's/^/  /' >&2
        exit 1
      fi
    done
    flock -u 9
    exec 9>&-
    echo "wine-prefix: made $WINEPREFIX in $((SECONDS - started)) s (try $try; waited" \
      "$((started - waited)) s for another prefix first; wineboot's output: $boot_log)"
    ;;
  fonts)
    set_fonts >/dev/null
    ;;
  stop)
    "$wineserver" -k 2>/dev/null || true
    ;;
esac
