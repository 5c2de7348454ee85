#!/usr/bin/env bash
# Scripts timed to recordings made here (loud noise for each spoken line, digital silence
# between), where the times are known to the frame: the warnings word for word (the entries
# of each run, the reason, the count after ten), which of two recordings of a script's name
# times it, and the timeline pages of several scripts in one run. Every script and recording
# is checked unchanged.
#   recording_cli_test.sh [RUNNER] PROGRAM
set -u
tool=()
for part in "$@"; do tool+=("$(realpath "$part")"); done
run_seconds=600  # under Wine the first run may make the prefix
source "$(dirname "$0")/cli_checks.sh"


# recording WAV LEAD LINES SLOW...: LEAD seconds of silence, then LINES lines spoken (noise)
# for 2 s each, the SLOW ones for 4 s, each followed by 1 s of silence; RATE samples a second
# (8000 unless set) of BITS bits (16 unless set; 8 are unsigned).
recording() {
  python3 - "${RATE:-8000}" "${BITS:-16}" "$@" <<'PY'
import random, struct, sys, wave
rate, width = int(sys.argv[1]), int(sys.argv[2]) // 8
path, lead, lines = sys.argv[3], float(sys.argv[4]), int(sys.argv[5])
slow = {int(a) for a in sys.argv[6:]}
random.seed(lines)
loud8 = bytes(58 + b % 141 for b in range(256))  # unsigned samples around 128
def silence(seconds):
    return (b"\x80" if width == 1 else b"\0\0") * int(rate * seconds)
def noise(seconds):
    count = int(rate * seconds)
    if width == 1:
        return random.randbytes(count).translate(loud8)
    return b"".join(struct.pack("<h", random.randint(-9000, 9000)) for _ in range(count))
with wave.open(path, "wb") as w:
    w.setnchannels(1); w.setsampwidth(width); w.setframerate(rate)
    w.writeframes(silence(lead))
    for line in range(1, lines + 1):
        w.writeframes(noise(4 if line in slow else 2) + silence(1))
PY
}

# script FILE LINES: lines of 16 kana, two seconds' worth each, in UTF-8.
script() {
  local i
  for ((i = 0; i < $2; i++)); do printf 'あいうえおかきくけこさしすせそた\r\n'; done > "$1"
}

warning() {  # warning SCRIPT TEXT: the line of one warning
  printf 'torvane-convert: %s: warning: %s\n' "$1" "$2"
}

# warns LABEL SCRIPT RECORDING TEXT...: the two converted together (exit 0) with exactly these
# warnings, and left unchanged.
warns() {
  local label=$1 script=$2 recording=$3 text
  shift 3
  keep "$script" "$recording"
  run "$script" "$recording"
  check "$label: exit 0" test "$rc" -eq 0
  check "$label: word for word" cmp -s err.log <(for text in "$@"; do warning "$script" "$text"; done)
  unchanged "$label" "$script" "$recording"
}

# --- Lines read far too slowly, in thirteen runs: the lines between two of them are in doubt
# too where there are one or two, not where there are three. Ten runs are named, with the
# second of the line each begins in; the entries of the other three are counted.
script talk.txt 57
recording talk.wav 1.5 57 2 6 7 11 13 17 21 25 29 33 37 41 45 46 50 54
doubt='placed without confidence'
warns "warnings" talk.txt talk.wav \
  "entry 2 around 00:00:04: check it ($doubt)" \
  "entries 6-7 around 00:00:18: check them ($doubt)" \
  "entries 11-13 around 00:00:37: check them ($doubt)" \
  "entry 17 around 00:00:59: check it ($doubt)" \
  "entry 21 around 00:01:13: check it ($doubt)" \
  "entry 25 around 00:01:27: check it ($doubt)" \
  "entry 29 around 00:01:41: check it ($doubt)" \
  "entry 33 around 00:01:55: check it ($doubt)" \
  "entry 37 around 00:02:09: check it ($doubt)" \
  "entry 41 around 00:02:23: check it ($doubt)" \
  "4 more entries to check; --timeline shows them all"
check "warnings: every entry written" test "$(tr -d '\r' < talk.srt | grep -c -- ' --> ')" -eq 57

# Five lines, speech for two: the three without speech of their own are squeezed in before
# it, and the run that holds them is told by its reason.
script short.txt 5
recording short.wav 1.5 2
warns "squeezed" short.txt short.wav \
  "entries 1-4 around 00:00:00: check them (the speech leaves too little room)"

# Past the first hour: 1,210 lines, the 1,205th read slowly, in 8-bit samples at 1,000 a
# second (an hour in 3.6 MB).
script hour.txt 1210
RATE=1000 BITS=8 recording hour.wav 1.5 1210 1205
warns "an hour" hour.txt hour.wav "entry 1205 around 01:00:13: check it ($doubt)"

# --- The timeline pages of two scripts in one run, the second's name shorter: each page is
# named after its own script.
mkdir pages
script pages/long-name.txt 2
recording pages/long-name.wav 1.5 2
cp pages/long-name.txt pages/b.txt
cp pages/long-name.wav pages/b.wav
keep pages/long-name.txt pages/long-name.wav pages/b.txt pages/b.wav
cd pages || exit 1
run --timeline long-name.txt long-name.wav b.txt b.wav
check "pages: exit 0" test "$rc" -eq 0
check "pages: one of each, named after its script" test "$(ls | grep -v '\.orig$' | tr '\n' ' ')" = \
  "b.srt b.timeline.html b.txt b.wav long-name.srt long-name.timeline.html long-name.txt long-name.wav "
check "pages: the same page for the same recording" \
  cmp -s <(sed 's/long-name/b/g' long-name.timeline.html) b.timeline.html
unchanged "pages" long-name.txt long-name.wav b.txt b.wav
cd "$work" || exit 1

# --- Two recordings of one script's name (names in two letter cases, which only a system
# that tells them apart can hold): the first named times it, the other is reported.
if [[ "${tool[*]}" != *.exe ]]; then
  script two.txt 2
  recording two.wav 1.5 2
  recording two.WAV 5.5 2
  keep two.txt two.wav two.WAV
  for order in "two.wav two.WAV" "two.WAV two.wav"; do
    first=${order%% *}
    second=${order##* }
    rm -f two.srt
    run two.txt $order
    check "[$order] exit 1" test "$rc" -eq 1
    check "[$order] the other reported" test "$err" = "torvane-convert: $second: no script of the same name (a \".txt\" file) among the files to time to this recording"
    case $first in
      two.wav) start='00:00:01,500' ;;
      *) start='00:00:05,500' ;;
    esac
    check "[$order] timed to $first" \
      test "$(tr -d '\r' < two.srt | sed -n 2p | cut -c1-12)" = "$start"
    unchanged "[$order]" two.txt two.wav two.WAV
  done
fi

finish recording_cli
