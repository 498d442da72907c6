#!/usr/bin/env bash
# Starts Korvale under Wine on a virtual display with a sample document and writes PNG pictures
# of the open dialog and of the main window with an item selected:
#   build/screenshots/open-dialog.png, build/screenshots/main-window.png
# then one of the main window in each shipped skin: build/screenshots/skin-<name>.png
# and one of a strong document whose texts are in many scripts, its last item selected:
#   build/screenshots/every-script.png
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${KVL_JOBS:-2}

if [ -z "${KVL_SCREENSHOT_INNER:-}" ]; then
  scripts/install-deps.sh
  cmake --preset native >/dev/null && cmake --build --preset native -j "$jobs" --target kvl
  cmake --preset win64 >/dev/null && cmake --build --preset win64 -j "$jobs" --target Korvale Mintor Dict kvl_shipped_skins
  mkdir -p build/screenshots
  rm -f build/screenshots/sample.kvl build/screenshots/every-script.kvl
  today=$(date +%F)
  printf '%s\n%s\n' "sample-master" '{"items": [
    {"title": "Mail", "user": "anna@example.org", "password": "w7#Lq!9z", "comment": "webmail", "modified": "'"$today"'"},
    {"title": "Bank", "user": "anna.k", "password": "Kt-4410-x", "comment": "card PIN is elsewhere", "modified": "'"$today"'"},
    {"title": "Caf\u00e9 Wi-Fi", "user": "guest", "password": "espresso2", "comment": "", "modified": "'"$today"'"},
    {"title": "Forum", "user": "anna_k", "password": "r4!nyDay", "comment": "", "modified": "'"$today"'"}
  ]}' | build/native/src/kvl/kvl import build/screenshots/sample.kvl --classic --user "Anna" --hint "the usual" --need-check
  printf '%s\n%s\n' "sample-master" '{"items": [
    {"title": "Почта", "user": "анна@почта.рф", "password": "пароль-7", "comment": "личная", "modified": "'"$today"'"},
    {"title": "Τράπεζα", "user": "άννα", "password": "κωδικός", "comment": "", "modified": "'"$today"'"},
    {"title": "銀行 日本語", "user": "花子", "password": "秘密の鍵", "comment": "", "modified": "'"$today"'"},
    {"title": "البنك", "user": "آنا", "password": "كلمة-سر", "comment": "", "modified": "'"$today"'"},
    {"title": "בנק", "user": "אנה", "password": "סוד", "comment": "", "modified": "'"$today"'"},
    {"title": "☕ Кафе 🔑", "user": "anna", "password": "espresso", "comment": "", "modified": "'"$today"'"},
    {"title": "네이버", "user": "김민지", "password": "비밀번호", "comment": "", "modified": "'"$today"'"}
  ]}' | build/native/src/kvl/kvl import build/screenshots/every-script.kvl --user "Анна" --need-check
  KVL_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0"
fi

out=$root/build/screenshots
prefix=$root/build/screenshots/wineprefix
scripts/wine-prefix.sh start "$prefix"
trap 'scripts/wine-prefix.sh stop "$prefix"' EXIT
export KVL_WINEPREFIX=$prefix

# Starts Korvale in skin $1 (empty: the base skin) on the document $doc (default the sample),
# selects the item the key $key (default Down: the first) leads to and writes a picture of the
# main window to $2; with $3, first one of the open dialog to $3. The skin is chosen through the
# stored setting, which the prefix keeps from the last run.
shoot() {
  scripts/wine-run.sh reg add 'HKCU\Software\Tessaron\Korvale\Settings' /v SkinName /t REG_SZ \
    /d "$1" /f >/dev/null
  scripts/wine-run.sh build/win64/bin/Korvale.exe "Z:${out//\//\\}\\${doc:-sample.kvl}" &
  local dialog main
  dialog=$(xdotool search --sync --name '^Open$' | head -n 1)
  if [ -n "${3:-}" ]; then
    sleep 1
    import -window "$dialog" "$3"
  fi
  xdotool type --window "$dialog" --delay 20 "sample-master"
  xdotool key --window "$dialog" Return
  main=$(xdotool search --sync --name '^Korvale$' | head -n 1)
  # A strong document derives its key before the dialog goes.
  while xdotool search --name '^Open$' >/dev/null; do sleep 0.2; done
  sleep 2
  # The tree has the focus after opening: the first item is one key away.
  xdotool key "${key:-Down}"
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  xdotool key ctrl+q
  wait
}

shoot "" "$out/main-window.png" "$out/open-dialog.png"
for folder in build/win64/bin/Skins/*/; do
  skin=$(basename "$folder")
  shoot "$skin" "$out/skin-$skin.png"
done
doc=every-script.kvl key=End shoot "" "$out/every-script.png"
echo "Screenshots: $out/open-dialog.png $out/main-window.png $out/skin-*.png $out/every-script.png"
