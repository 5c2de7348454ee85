#!/usr/bin/env bash
# Remakes the pictures in docs/ of Torvane's windows as a Windows user sees them, frame and
# title bar included: the main window, the interval dialog open over it, the refusal box
# that a dropped memo.doc brings up, and torvane-convert.exe's console after a script and its
# recording were dropped onto its shortcut. Wine draws frames and title bars itself when it runs as
# a virtual desktop, so the program runs in one, on a virtual display of our own, in the
# Japanese locale.
set -euo pipefail
# A prefix and a wineserver of its own, on a display of its own, whatever display the caller has.
unset DISPLAY
wine_prefix=pictures
source "$(dirname "$0")/wine-env.sh"

docs="$root/docs"
scratch=$(mktemp -d)
trap 'stop_wine_and_display; rm -rf "$scratch"' EXIT

# Wine draws the caption buttons as the letters 0, 1, 2 and r of the Marlett font. Debian's
# Wine looks for its own fonts in /usr/share/fonts rather than in /usr/share/wine/fonts,
# where they are installed, so it never finds Marlett, in any locale, and the letters
# themselves show. A copy in the prefix's Fonts folder is found. Only Marlett is copied:
# Wine's bitmap System fonts hold no kana or kanji, and would draw the main window's
# Japanese text as boxes.
prepare_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ ! -f "$fonts/marlett.ttf" ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
}

# Fonts named for the faces Japanese Windows has, so that the pictures do not depend on which
# Japanese font fontconfig happens to prefer: a plain gothic for the title bars, menus and
# boxes; for the System font of the main window's text, IPAGothic, whose average width is
# half its full width, as in Windows' own System font (a font whose average is the full
# width is squeezed to half of it); IPAPGothic, made to the measures of ＭＳ Ｐゴシック, for
# the dialog that asks for that font. And a caret that does not blink, so that a remade
# picture of the dialog is the same picture.
prepare_settings() {
  local reg="$scratch/settings.reg"
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"MS UI Gothic"="Noto Sans CJK JP"' \
    '"System"="IPAGothic"' \
    '"ＭＳ Ｐゴシック"="IPAPGothic"' '' \
    '[HKEY_CURRENT_USER\Control Panel\Desktop]' \
    '"CursorBlinkRate"="-1"' '' \
    '[HKEY_CURRENT_USER\Console]' \
    '"FaceName"="IPAGothic"' \
    '"FontSize"=dword:000e0000' \
    '"FontWeight"=dword:00000190' \
    '"WindowSize"=dword:00080030' \
    '"ScreenBufferSize"=dword:012c0030' | iconv -f UTF-8 -t UTF-16 >"$reg"
  if ! wine reg import "Z:${reg//\//\\}" >/dev/null 2>&1; then
    echo "the Wine prefix's settings could not be imported" >&2
    return 1
  fi
}

# Starts Torvane alone in a Wine desktop of the given size (WIDTHxHEIGHT), which shows at the
# top left of the display, and prints the X window of its main window.
start_torvane_in_desktop() {
  wine explorer "/desktop=Torvane,$1" "$exe" >/dev/null 2>&1 &
  wait_for_window Torvane 60
}

stop_torvane() {
  wineserver -k 2>/dev/null || true
  wineserver -w
}

# Prints the X window titled exactly $1 once it shows (waits up to $2 seconds, or 20).
wait_for_window() {
  local tries
  for tries in $(seq $((${2:-20} * 10))); do
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 | grep . && return 0
    sleep 0.1
  done
  echo "the window $1 did not show" >&2
  return 1
}

# Saves the display in $1 (PPM) once three captures in a row, 0.4 s apart, are the same:
# a window has then been drawn and no menu is still closing.
capture_settled_screen() {
  local same=0 tries
  import -window root "$scratch/last.ppm"
  for tries in $(seq 60); do
    sleep 0.4
    import -window root "$scratch/now.ppm"
    if cmp -s "$scratch/now.ppm" "$scratch/last.ppm"; then
      same=$((same + 1))
      if [ "$same" -ge 2 ]; then
        mv "$scratch/now.ppm" "$1"
        return 0
      fi
    else
      same=0
      mv "$scratch/now.ppm" "$scratch/last.ppm"
    fi
  done
  echo "the display did not settle" >&2
  return 1
}

# Prints the X window's rectangle on the display: left top width height.
window_rectangle() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
                           /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# Writes to $2 the part of the screen capture $1 that holds the given X windows: the smallest
# rectangle around them, with whatever lies outside the windows made transparent.
crop_to_windows() {
  local screen=$1 out=$2
  shift 2
  local left=99999 top=99999 right=0 bottom=0 rectangles=() x y w h window rectangle
  for window in "$@"; do
    read -r x y w h < <(window_rectangle "$window")
    rectangles+=("$x $y $w $h")
    left=$((x < left ? x : left)) top=$((y < top ? y : top))
    right=$((x + w > right ? x + w : right)) bottom=$((y + h > bottom ? y + h : bottom))
  done
  local draw=()
  for rectangle in "${rectangles[@]}"; do
    read -r x y w h <<<"$rectangle"
    draw+=(-draw "rectangle $((x - left)),$((y - top)) $((x - left + w - 1)),$((y - top + h - 1))")
  done
  convert -size "$((right - left))x$((bottom - top))" xc:black -fill white "${draw[@]}" \
    "$scratch/mask.png"
  # No time stamps or other metadata, so that the same windows give the same file.
  convert "$screen" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$scratch/mask.png" -alpha off -compose CopyOpacity -composite -strip \
    -define png:exclude-chunks=date,time -define png:compression-level=9 "$out"
  echo "$out: $(identify -format '%wx%h' "$out"), $(stat -c %s "$out") bytes"
}

start_virtual_display
prepare_fonts
prepare_settings

# The main window, then the interval dialog opened from the menu 設定 → 秒間隔設定. The
# desktop is larger than both, so the dialog stands where the program puts it.
window=$(start_torvane_in_desktop 800x600)
capture_settled_screen "$scratch/screen.ppm"
crop_to_windows "$scratch/screen.ppm" "$docs/torvane-window.png" "$window"
read -r _ _ width height < <(window_rectangle "$window")

xdotool windowfocus --sync "$window"
xdotool key --delay 50 F10 Right Down Return
dialog=$(wait_for_window 秒間隔設定)
capture_settled_screen "$scratch/screen.ppm"
crop_to_windows "$scratch/screen.ppm" "$docs/torvane-interval-dialog.png" "$window" "$dialog"
stop_torvane

# The refusal of a file whose name holds no .txt. A message box stands in the middle of the
# screen, as on Windows; a desktop the size of the main window puts it over the window.
window=$(start_torvane_in_desktop "${width}x${height}")
: >"$scratch/memo.doc"
/usr/bin/python3 "$root/tests/e2e/xdnd.py" "$window" "$scratch/memo.doc"
box=$(wait_for_window 駄目)
capture_settled_screen "$scratch/screen.ppm"
crop_to_windows "$scratch/screen.ppm" "$docs/torvane-refusal.png" "$window" "$box"

# torvane-convert.exe started as Explorer starts it for a script and its recording dropped
# onto its shortcut (--utf-8 in the shortcut's target): in a console window of its own, which
# wineconsole opens here, in Japanese, a warning on the screen, waiting for a key. The
# recording (espeak-ng reading kana) leaves out the script's last line.
stop_torvane
convert_exe="$root/dist/torvane-convert.exe"
mkdir -p "$WINEPREFIX/drive_c/Torvane" "$WINEPREFIX/drive_c/台本"
cp "$convert_exe" "$WINEPREFIX/drive_c/Torvane/"
printf '%s\r\n' "皆さん、こんにちは。" "今日は、明日の天気をお伝えします。" "午前中は晴れますが、" \
  "午後からは雨が降るでしょう。" "夜には雨も上がる見込みです。" |
  iconv -f UTF-8 -t CP932 >"$WINEPREFIX/drive_c/台本/天気.txt"
espeak-ng -v ja -s 150 -w "$WINEPREFIX/drive_c/台本/天気.wav" \
  "みなさん、こんにちは。 きょうは、あしたの てんきを おつたえします。 ごぜんちゅうは はれますが、 ごごからは あめが ふるでしょう。"
wine explorer /desktop=Torvane,1000x400 wineconsole 'C:\Torvane\torvane-convert.exe' --utf-8 \
  'C:\台本\天気.txt' 'C:\台本\天気.wav' >/dev/null 2>&1 &
console=$(wait_for_window 'C:\\Torvane\\torvane-convert\.exe' 60)
until [ -f "$WINEPREFIX/drive_c/台本/天気.srt" ]; do sleep 0.2; done
capture_settled_screen "$scratch/screen.ppm"
crop_to_windows "$scratch/screen.ppm" "$docs/torvane-convert-console-ja.png" "$console"
stop_torvane

# A timeline page of torvane-convert, taken by headless Chromium.
"$root/scripts/timeline-picture.sh"
