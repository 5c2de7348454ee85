#!/usr/bin/env bash
# --cps at its edges, as a command-line user meets it: the least and the most characters a
# second, a script of thousands of entries (every time worked out here by awk from the rules:
# a half-width character half a character, 5/6 s to 7 s, 83 ms between entries), and UTF-16
# scripts, refused with --utf-8 (one that is only its byte-order mark too) before anything is
# written, and converted with their bytes kept without it. Every script is checked unchanged.
#   reading_speed_cli_test.sh [RUNNER] PROGRAM
set -u
tool=()
for part in "$@"; do tool+=("$(realpath "$part")"); done
run_seconds=600  # under Wine the first run may make the prefix
source "$(dirname "$0")/cli_checks.sh"


# --- The least and the most: 300 half-widths take 5 s at 30 a second and would take 150 s at
# 1 (7 s, the most); 10 take 167 ms at 30 (5/6 s, the least) and 5 s at 1.
{ printf '%300s\r\n' '' | tr ' ' 'x'; printf 'abcdefghij\r\n'; } > edges.txt
keep edges.txt
entry() {  # entry NUMBER START END TEXT
  printf '%s\r\n%s --> %s\r\n%s\r\n\r\n' "$1" "$2" "$3" "$4"
}
long=$(printf '%300s' '' | tr ' ' 'x')
for args in "--cps 30" "--cps=30" "--cps 030" "--utf-8 --cps 30"; do
  rm -f edges.srt
  run $args edges.txt
  check "[$args] exit 0" test "$rc" -eq 0
  check "[$args] quiet" test -z "$out$err"
  check "[$args] bytes" cmp -s edges.srt <(entry 1 00:00:00,000 00:00:05,000 "$long"
                                          entry 2 00:00:05,083 00:00:05,917 abcdefghij)
  unchanged "[$args]" edges.txt
done
run --cps 1 edges.txt
check "[--cps 1] exit 0" test "$rc" -eq 0
check "[--cps 1] bytes" cmp -s edges.srt <(entry 1 00:00:00,000 00:00:07,000 "$long"
                                          entry 2 00:00:07,083 00:00:12,083 abcdefghij)
unchanged "[--cps 1]" edges.txt

# --- Thousands of entries, each of a length of its own: every duration is kept to the last.
awk -v script=many.txt -v subtitle=many.want 'BEGIN {
  letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
  start = 0
  for (n = 1; n <= 5000; n++) {
    length_ = (n * 37) % 61  # half-widths: 0 to 60
    text = substr(letters, 1 + n % 7, length_)
    printf "%s\r\n", text > script
    ms = int((length_ * 1000 + 4) / 8)  # at 4 characters (8 half-widths) a second, rounded
    ms = ms < 834 ? 834 : (ms > 7000 ? 7000 : ms)
    printf "%d\r\n%s --> %s\r\n%s\r\n\r\n", n, clock(start), clock(start + ms), text > subtitle
    start += ms + 83
  }
}
function clock(t) {
  return sprintf("%02d:%02d:%02d,%03d", int(t / 3600000), int(t / 60000) % 60,
                 int(t / 1000) % 60, t % 1000)
}'
keep many.txt
for args in "--cps 4" "--utf-8 --cps 4"; do
  rm -f many.srt
  run $args many.txt
  check "[$args many] exit 0" test "$rc" -eq 0
  check "[$args many] every entry's time" cmp -s many.srt many.want
  unchanged "[$args many]" many.txt
done

# --- UTF-16: refused with --utf-8 however it is timed, an older subtitle left as it was.
printf '\xff\xfeA\x00\r\x00\n\x00' > wide.txt
printf '\xfe\xff\x00A\x00\r\x00\n' > widebe.txt
printf '\xff\xfe' > mark.txt
printf '\xfe\xff' > markbe.txt
python3 - loud.wav <<'PY'
import random, struct, sys, wave
random.seed(3)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"\0\0" * 8000 + b"".join(struct.pack("<h", random.randint(-9000, 9000)) for _ in range(8000)) + b"\0\0" * 8000)
PY
keep wide.txt widebe.txt mark.txt markbe.txt loud.wav
for name in wide widebe mark markbe; do
  for args in "--utf-8 --cps 4 $name.txt" "--utf-8 --audio loud.wav $name.txt"; do
    for before in none old; do
      rm -f "$name.srt"
      [ $before = old ] && printf 'older\r\n' > "$name.srt"
      run $args
      check "[$args, $before] exit 1" test "$rc" -eq 1
      check "[$args, $before] explained" test "$err" = "torvane-convert: $name.txt: the file is UTF-16, which --utf-8 does not read; save it as UTF-8 (in Notepad: File > Save As, Encoding: UTF-8) and convert it again"
      if [ $before = old ]; then
        check "[$args] older subtitle kept" cmp -s "$name.srt" <(printf 'older\r\n')
      else
        check "[$args] nothing created" test ! -e "$name.srt"
      fi
    done
  done
done
# Without --utf-8 its bytes are kept, as a drop keeps them: FF and FE are no Shift-JIS, and
# count as a full-width character each.
rm -f mark.srt
run --cps 4 mark.txt
check "[--cps 4 mark.txt] exit 0" test "$rc" -eq 0
check "[--cps 4 mark.txt] bytes kept" cmp -s mark.srt \
  <(printf '1\r\n00:00:00,000 --> 00:00:00,834\r\n\xff\xfe\r\n')
unchanged "UTF-16" wide.txt widebe.txt mark.txt markbe.txt loud.wav

finish reading_speed_cli
