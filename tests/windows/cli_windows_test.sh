#!/usr/bin/env bash
# torvane-convert.exe under Wine in code page 932, for what only Windows has: wildcards the
# program expands itself, names the code page cannot spell, paths past the window's limit,
# files other programs hold open. The cases every platform shares are in tests/cli.
#   cli_windows_test.sh RUNNER PROGRAM HOLDER DRIVER
#     RUNNER: wine-run.sh; HOLDER: torvane-holder.exe; DRIVER: torvane-cli-driver.exe
set -u
export LANG=ja_JP.UTF-8  # code page 932; the messages stay English (cli_checks.sh)
runner=$(realpath "$1")
program=$(realpath "$2")
holder=$(realpath "$3")
driver=$(realpath "$4")
tool=("$runner" "$program")
run_seconds=600  # the first run may make the Wine prefix
source "$(dirname "$0")/../cli/cli_checks.sh"
trap 'exec 3>&-; rm -rf "$work"' EXIT

winpath() {  # the Windows path Wine gives a Linux path
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

# run_line TEXT: the program started with exactly this text after its name on its command
# line, quotes and all, as cmd.exe would pass it; sets rc
run_line() {
  run_command "$runner" "$driver" plain "\"$(winpath "$program")\" $1"
  ran
}

sjis() {  # Shift-JIS bytes of a text, from iconv
  printf '%s' "$1" | iconv -f UTF-8 -t SHIFT_JIS
}

entries() {  # the subtitle at 5 seconds for the two lines $1 and $2, which must be bytes
  printf '1\r\n00:00:00,000 --> 00:00:05,000\r\n%s\r\n\r\n' "$1"
  printf '2\r\n00:00:05,000 --> 00:00:10,000\r\n%s\r\n\r\n' "$2"
}

errors_are() {  # errors_are LABEL LINE...: stderr held exactly these lines
  local label=$1; shift
  check "$label: messages" cmp -s "$work/err.log" <(printf '%s\n' "$@")
}

not_text() {  # the refusal of a name that holds neither ".txt" nor ".TXT"
  printf 'torvane-convert: %s: not a text file (the name must hold ".txt" or ".TXT")' "$1"
}

fresh() {  # a new empty folder for a group of cases, made current
  mkdir "$work/$1" && cd "$work/$1" || exit 1
}

# --- Wildcards: each match converted, in name order; other names and folders untouched.
fresh wild
printf 'A\r\nB\r\n' > one.txt
printf 'A\nB\n' > two.TXT
printf 'doc\n' > notes.md
mkdir sub 'sub dir'
printf 'A\nB\n' > sub/three.txt
printf 'A\nB\n' > 'sub dir/four.txt'
mkdir keep && cp one.txt two.TXT notes.md keep/
run '*.txt'
check "*.txt: exit 0" test "$rc" -eq 0
check "*.txt: quiet" test ! -s "$work/err.log" -a ! -s "$work/out.log"
check "*.txt: one.srt" cmp -s one.srt <(entries A B)
check "*.txt: two.srt" cmp -s two.srt <(entries A B)
check "*.txt: sources unchanged" cmp -s one.txt keep/one.txt
check "*.txt: sources unchanged" cmp -s two.TXT keep/two.TXT
check "*.txt: other names untouched" test ! -e notes.srt -a ! -e sub/three.srt
for pattern in 'sub\*.txt' 'sub/t?ree.txt' 'SUB/*.TXT'; do
  rm -f sub/three.srt
  run "$pattern"
  check "$pattern: exit 0" test "$rc" -eq 0
  check "$pattern: converted" cmp -s sub/three.srt <(entries A B)
done

# Quotes: * and ? inside double quotes are plain characters, and no file has them.
missing_star='torvane-convert: *.txt: cannot open: No such file or directory'
while IFS='|' read -r line want_rc made; do
  rm -f one.srt two.srt 'sub dir/four.srt'
  run_line "$line"
  check "[$line] exit $want_rc" test "$rc" -eq "$want_rc"
  for name in one.srt two.srt 'sub dir/four.srt'; do
    case " $made " in
      *" $name "*) check "[$line] writes $name" cmp -s "$name" <(entries A B) ;;
      *) check "[$line] no $name" test ! -e "$name" ;;
    esac
  done
done <<'EOF'
*.txt|0|one.srt two.srt
"*.txt"|1|
"o"n*.txt|0|one.srt
one"*".txt|1|
"sub dir"\*.txt|0|sub dir/four.srt
"sub dir\*.txt"|1|
EOF
run_line '"*.txt"'
errors_are "quoted pattern" "$missing_star"

# A pattern that matches nothing fails as a missing file of that name does.
run 'q*.txt' 'q*.doc' gone.txt
check "no match: exit 1" test "$rc" -eq 1
errors_are "no match" 'torvane-convert: q*.txt: cannot open: No such file or directory' \
  "$(not_text 'q*.doc')" 'torvane-convert: gone.txt: cannot open: No such file or directory'

# Name order: ordinal, ignoring case by upper case (so "_" comes after the letters), names
# differing only in case ordinal among themselves; no natural number order.
fresh order
names=(A.dat a10.dat a9.dat b.dat C.dat Dup.dat dup.dat _x.dat 会話.dat)
for name in $(printf '%s\n' "${names[@]}" | shuf); do : > "$name"; done
run '*.dat'
check "order: exit 1" test "$rc" -eq 1
mapfile -t want < <(for name in "${names[@]}"; do not_text "$(sjis "$name")"; echo; done)
errors_are "order" "${want[@]}"

# More matches than one pass over the folder takes, with a pair differing only in case
# where one pass ends.
fresh many
want=()
for i in $(seq 1 300); do
  name=$(printf 'n%03d.dat' "$i")
  if [ "$i" -eq 128 ]; then want+=("$(not_text N128.dat)"); fi
  want+=("$(not_text "$name")")
done
for i in $(seq 300 -1 1); do : > "$(printf 'n%03d.dat' "$i")"; done
: > N128.dat
: > other.dat
run 'n*.dat'
check "many: exit 1" test "$rc" -eq 1
errors_are "many" "${want[@]}"

# --- A Japanese name, and its name in a message, in Shift-JIS.
fresh japanese
sjis $'こんにちは\r\nさようなら\r\n' > 会話.txt
cp 会話.txt keep.orig
run 会話.txt
check "会話.txt: exit 0" test "$rc" -eq 0
check "会話.txt: 会話.srt" cmp -s 会話.srt <(entries "$(sjis こんにちは)" "$(sjis さようなら)")
check "会話.txt: source unchanged" cmp -s 会話.txt keep.orig
rm 会話.srt
run '会*.txt' 無い.txt
check "会*.txt: exit 1" test "$rc" -eq 1
check "会*.txt: converted" test -s 会話.srt
errors_are "無い.txt" "torvane-convert: $(sjis 無い.txt): cannot open: No such file or directory"

# --- Names code page 932 cannot spell: refused, and never a look-alike converted instead.
fresh unspellable
for name in café.txt cafe.txt 한국.txt naïve.txt naive.txt; do printf 'A\nB\n' > "$name"; done
mkdir keep && cp ./*.txt keep/
for name in café.txt 한국.txt naïve.txt; do
  run "$name"
  check "$name: exit 1" test "$rc" -eq 1
  check "$name: explained" grep -q ': cannot open: code page 932 cannot spell this name$' \
    "$work/err.log"
  check "$name: nothing written" test -z "$(ls ./*.srt 2>/dev/null)"
done
errors_are "naïve.txt" 'torvane-convert: na?ve.txt: cannot open: code page 932 cannot spell this name'
run '*.txt'
check "*.txt among unspellable names: exit 1" test "$rc" -eq 1
check "*.txt among unspellable names: look-alikes converted" \
  test "$(ls ./*.srt)" = "$(printf './cafe.srt\n./naive.srt')"
check "*.txt among unspellable names: three refusals" \
  test "$(grep -c 'cannot spell this name$' "$work/err.log")" -eq 3
for name in ./*.txt; do check "$name unchanged" cmp -s "$name" "keep/$name"; done
# --audio whose only script is refused so: --audio has no script to time.
run --audio talk.wav café.txt
check "--audio café.txt: exit 2" test "$rc" -eq 2
errors_are "--audio café.txt" \
  'torvane-convert: caf?.txt: cannot open: code page 932 cannot spell this name' \
  'torvane-convert: --audio times one FILE: give exactly one' \
  "Try 'torvane-convert --help' for more information."
check "--audio café.txt: unchanged" cmp -s café.txt keep/café.txt

# --- Paths of kPathBufferSize (260) bytes or more in code page 932 are refused, counted on
# the full path (the argument here is relative) and in bytes, not characters.
fresh long
folder=$(printf 'd%.0s' $(seq 1 100))
mkdir "$folder" "あ$(printf 'あ%.0s' $(seq 1 39))"
jfolder=$(ls -d あ*)
base=$((2 + ${#work} + 6 + ${#folder} + 1))  # "Z:", the folders, "\long\" and "\"
fit=$(printf 'f%.0s' $(seq 1 $((259 - base - 4)))).txt
over=$(printf 'o%.0s' $(seq 1 $((260 - base - 4)))).txt
jname=$(printf 'あ%.0s' $(seq 1 80)).txt  # far under 260 characters, over 260 bytes
for name in "$folder/$fit" "$folder/$over" "$jfolder/$jname"; do printf 'A\nB\n' > "$name"; done
test "$(winpath "$folder/$fit" | wc -c)" -eq 259 || echo "FAIL: the test's own length sum"
run "$folder/$fit"
check "259 bytes: exit 0" test "$rc" -eq 0
check "259 bytes: converted" cmp -s "$folder/${fit%.txt}.srt" <(entries A B)
run "$folder/$over"
check "260 bytes: exit 1" test "$rc" -eq 1
errors_are "260 bytes" "torvane-convert: $folder/$over: path too long"
check "260 bytes: nothing written" test ! -e "$folder/${over%.txt}.srt"
run "$jfolder/$jname"
check "267 bytes in 147 characters: exit 1" test "$rc" -eq 1
errors_are "267 bytes" "torvane-convert: $(sjis "$jfolder/$jname"): path too long"
check "267 bytes: nothing written" test ! -e "$jfolder/${jname%.txt}.srt"
run "$folder/o*.txt"
check "260 bytes by a wildcard: exit 1" test "$rc" -eq 1
errors_are "260 bytes by a wildcard" "torvane-convert: $folder/$over: path too long"

# --- Another program holds a file open: the window's sharing rules.
fresh held
hold() {  # hold FILE ACCESS SHARE: the holder keeps FILE open until release
  rm -f hold.fifo hold.out
  mkfifo hold.fifo
  "$runner" "$holder" "$@" <hold.fifo >hold.out 2>/dev/null &
  holder_pid=$!
  exec 3>hold.fifo
  for _ in $(seq 1 600); do
    grep -q '^held' hold.out 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: the holder never held $1: $(cat hold.out)"
  failures=$((failures + 1))
}
release() {
  exec 3>&-
  wait "$holder_pid"
}
while IFS='|' read -r held access share want_rc message; do
  printf 'A\nB\n' > talk.txt
  printf 'old\n' > talk.srt
  cp talk.txt talk.orig
  hold "$held" "$access" "$share"
  run talk.txt
  release
  label="$held held ($access, sharing $share)"
  check "$label: exit $want_rc" test "$rc" -eq "$want_rc"
  check "$label: source unchanged" cmp -s talk.txt talk.orig
  if [ "$want_rc" -eq 0 ]; then
    check "$label: converted" cmp -s talk.srt <(entries A B)
  else
    errors_are "$label" "torvane-convert: talk.txt: $message"
    check "$label: old subtitle kept" cmp -s talk.srt <(printf 'old\n')
  fi
done <<'EOF'
talk.txt|w|rw|1|cannot open: Permission denied
talk.txt|r|-|1|cannot open: Permission denied
talk.txt|r|r|0|
talk.srt|r|r|1|cannot create talk.srt: Permission denied
talk.srt|r|rw|1|cannot create talk.srt: Permission denied
talk.srt|r|rwd|0|
EOF

# A subtitle name that leads back to the source in another letter case.
fresh self
printf 'keep me\n' > memo.txt.SRT
run memo.txt.SRT
check "memo.txt.SRT: exit 1" test "$rc" -eq 1
errors_are "memo.txt.SRT" \
  'torvane-convert: memo.txt.SRT: the subtitle file memo.txt.srt would be the source itself; skipped'
check "memo.txt.SRT: unchanged" cmp -s memo.txt.SRT <(printf 'keep me\n')

# A name that leads to a device rather than a file, in either conversion.
fresh device
for args in "nul.txt" "--utf-8 nul.txt"; do
  run $args
  check "[$args] exit 1" test "$rc" -eq 1
  errors_are "[$args]" 'torvane-convert: nul.txt: cannot open: not a regular file'
  check "[$args] nothing created" test -z "$(ls)"
done

# --- A script and its recording dropped together on a shortcut: full paths in a Japanese
# folder, quoted, the recording's ending in capitals; and as a wildcard matches them.
fresh drop
mkdir 台本
sjis $'こんにちは\r\nさようなら\r\n' > 台本/第1話.txt
python3 - 台本/第1話.WAV <<'PY'
import random, struct, sys, wave
random.seed(2)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(16000)
    quiet, loud = b"\0\0" * 8000, lambda: b"".join(struct.pack("<h", random.randint(-9000, 9000)) for _ in range(16000))
    w.writeframes(quiet + loud() + quiet + loud() + quiet)
PY
cp 台本/第1話.txt keep.txt
cp 台本/第1話.WAV keep.wav
run_line "\"$(winpath 台本/第1話.WAV)\" \"$(winpath 台本/第1話.txt)\""
check "drop: exit 0" test "$rc" -eq 0
check "drop: no error" test -z "$(grep -v ': warning: ' "$work/err.log")"
check "drop: two entries, timed in milliseconds" \
  test "$(tr -d '\r' < 台本/第1話.srt | grep -c '^[0-9:]*,[0-9]* --> [0-9:]*,[0-9]*$')" -eq 2
check "drop: the text in Shift-JIS" grep -q "$(sjis さようなら)" 台本/第1話.srt
check "drop: script unchanged" cmp -s 台本/第1話.txt keep.txt
check "drop: recording unchanged" cmp -s 台本/第1話.WAV keep.wav
rm 台本/第1話.srt
run '台本\第1話.*'
check "wildcard: exit 0" test "$rc" -eq 0
check "wildcard: paired" test "$(tr -d '\r' < 台本/第1話.srt | grep -c ' --> ')" -eq 2
# A target whose recording was left out after --audio: a usage error naming --audio, rather
# than --timeline taken for the recording's name.
rm 台本/第1話.srt
run_line "--audio --timeline \"$(winpath 台本/第1話.WAV)\" \"$(winpath 台本/第1話.txt)\""
check "value left out: exit 2" test "$rc" -eq 2
errors_are "value left out" 'torvane-convert: option requires an argument: --audio' \
  "Try 'torvane-convert --help' for more information."
check "value left out: nothing written" test ! -e 台本/第1話.srt -a ! -e 台本/第1話.timeline.html
check "value left out: script unchanged" cmp -s 台本/第1話.txt keep.txt
check "value left out: recording unchanged" cmp -s 台本/第1話.WAV keep.wav

finish cli_windows
