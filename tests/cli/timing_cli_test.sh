#!/usr/bin/env bash
# torvane-convert's timings as a command-line user meets them: --cps bytes, recordings paired
# with their scripts, --audio and --timeline, the messages for bad input (with no subtitle
# created or truncated), and the usage errors of two timings. Every source and recording is
# checked unchanged afterwards.
#   timing_cli_test.sh [--same-as NATIVE] [RUNNER] PROGRAM
#     e.g. timing_cli_test.sh --same-as dist/torvane-convert wine-run.sh torvane-convert.exe:
#     the Windows program must write the very bytes the native one writes from a WAV.
# Speech is made by espeak-ng, silence and noise by python3. The cases that need the real
# decoders (MP3, a video without sound) run only where the program reads MP3.
set -u
native=
if [ "${1-}" = --same-as ]; then native=$(realpath "$2"); shift 2; fi
tool=()
for part in "$@"; do tool+=("$(realpath "$part")"); done
run_seconds=600  # under Wine the first run may make the prefix
here=$(dirname "$(realpath "$0")")
source "$here/cli_checks.sh"
source "$here/recordings.sh"

sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

unchanged() {  # unchanged LABEL FILE...: each FILE is as its copy FILE.orig
  local label=$1 file; shift
  for file in "$@"; do check "$label: $file unchanged" cmp -s "$file" "$file.orig"; done
}

keep() { local file; for file in "$@"; do cp "$file" "$file.orig"; done; }

times_of() { tr -d '\r' < "$1" | grep -- ' --> '; }
texts_of() { tr -d '\r' < "$1" | grep -v -- ' --> '; }  # numbers and text, no times

# Times are "HH:MM:SS,mmm --> HH:MM:SS,mmm", and never go backwards.
times_in_order() {
  times_of "$1" | awk -F' --> ' '
    function ms(t) { split(t, p, /[:,]/); return ((p[1] * 60 + p[2]) * 60 + p[3]) * 1000 + p[4] }
    $0 !~ /^[0-9][0-9]+:[0-5][0-9]:[0-5][0-9],[0-9][0-9][0-9] --> [0-9][0-9]+:[0-5][0-9]:[0-5][0-9],[0-9][0-9][0-9]$/ { bad = 1 }
    { s = ms($1); e = ms($2); if (s < last || e < s) bad = 1; last = e }
    END { exit bad }'
}

# --- --cps: the bytes, in the script's own bytes and in UTF-8.
printf '%s\r\n' "こんにちは。" "Hello, world" "" "あ" > cps8.txt
iconv -f UTF-8 -t CP932 cps8.txt > cps.txt
keep cps.txt
want_cps() {  # the subtitle at 4 characters a second, its text made by $1
  printf '1\r\n00:00:00,000 --> 00:00:01,500\r\n%s\r\n\r\n' "$($1 'こんにちは。')"
  printf '2\r\n00:00:01,583 --> 00:00:03,083\r\nHello, world\r\n\r\n'
  printf '3\r\n00:00:03,166 --> 00:00:04,000\r\n\r\n\r\n'
  printf '4\r\n00:00:04,083 --> 00:00:04,917\r\n%s\r\n\r\n' "$($1 'あ')"
}
as_is() { printf '%s' "$1"; }
for args in "--cps 4" "--cps=4" "cps.txt --cps 4"; do
  rm -f cps.srt
  run $args cps.txt
  check "[$args] exit 0" test "$rc" -eq 0
  check "[$args] quiet" test -z "$out$err"
  check "[$args] bytes" cmp -s cps.srt <(want_cps sjis)
  unchanged "[$args]" cps.txt
done
run --utf-8 --cps 4 cps.txt
check "[--utf-8 --cps 4] exit 0" test "$rc" -eq 0
check "[--utf-8 --cps 4] bytes" cmp -s cps.srt <(want_cps as_is)
unchanged "[--utf-8 --cps 4]" cps.txt
printf 'ab\n' > one.txt
keep one.txt
run --cps 1 one.txt
check "[--cps 1] a character a second, at least 5/6 s" \
  cmp -s one.srt <(printf '1\r\n00:00:00,000 --> 00:00:01,000\r\nab\r\n\r\n')
unchanged "[--cps 1]" one.txt

# --- Usage errors: exit 2, a reason, nothing written.
printf 'A\nB\n' > memo.txt
keep memo.txt
make_wav loud.wav noise 1
keep loud.wav
for args in "--interval 3 --cps 4 memo.txt" "--cps 4 --audio loud.wav memo.txt" \
            "--audio loud.wav --interval 5 memo.txt" "--cps 0 memo.txt" "--cps 31 memo.txt" \
            "--cps 4x memo.txt" "--cps" "--audio" "--timeline --cps 4 memo.txt" \
            "--cps 4 memo.txt loud.wav" "--interval 5 memo.txt loud.wav" \
            "--audio loud.wav memo.txt loud.wav" "--audio loud.wav memo.txt cps.txt"; do
  rm -f memo.srt cps.srt memo.timeline.html
  run $args
  check "[$args] exit 2" test "$rc" -eq 2
  check "[$args] says why" grep -q '^torvane-convert: ' err.log
  check "[$args] points to --help" grep -q "^Try 'torvane-convert --help'" err.log
  check "[$args] nothing written" test ! -e memo.srt -a ! -e cps.srt -a ! -e memo.timeline.html
  unchanged "[$args]" memo.txt loud.wav
done
run --cps 4 --interval 3 memo.txt
check "two timings: the reason" grep -q -- '--interval, --cps and --audio each choose the timing: give one' err.log
run --cps 31 memo.txt
check "--cps 31: too large" grep -q "reading speed '31' is too large (the most is 30" err.log
run --cps 0 memo.txt
check "--cps 0: too small" grep -q "reading speed '0' is too small (the least is 1" err.log
run --help
check "help: --cps" grep -q '^      --cps N ' out.log
check "help: --audio" grep -q '^      --audio RECORDING ' out.log
check "help: --timeline" grep -q '^      --timeline ' out.log
check "help: every line fits an 80-column terminal" test -z "$(LC_ALL=C awk 'length > 79' out.log)"

# --- A recording with no script, and a script with no recording: the recording is named,
# the script converts at the fixed beat.
make_wav lone.wav noise 1
keep lone.wav
rm -f memo.srt
run memo.txt lone.wav
check "lone: exit 1" test "$rc" -eq 1
check "lone: named" test "$err" = 'torvane-convert: lone.wav: no script of the same name (a ".txt" file) among the files to time to this recording'
check "lone: the script converted at 5 seconds" cmp -s memo.srt \
  <(printf '1\r\n00:00:00,000 --> 00:00:05,000\r\nA\r\n\r\n2\r\n00:00:05,000 --> 00:00:10,000\r\nB\r\n\r\n')
check "lone: nothing for the recording" test ! -e lone.srt
unchanged "lone" memo.txt lone.wav

# --- Pairing: a script and its recording, in either order, or with --audio.
lines=("Good morning, everyone." "Today we look at the weather." "It will rain in the afternoon." \
       "Take an umbrella with you." "Thank you for listening.")
printf '%s\r\n' "${lines[@]}" > talk.txt
make_speech talk.wav "${lines[@]}"
keep talk.txt talk.wav
run talk.txt
mv talk.srt beat.srt
for args in "talk.txt talk.wav" "talk.wav talk.txt" "--audio talk.wav talk.txt" \
            "--utf-8 talk.TXT talk.WAV" "./talk.txt ./talk.wav"; do
  [ "$args" = "--utf-8 talk.TXT talk.WAV" ] && { cp talk.txt talk.TXT; cp talk.wav talk.WAV; }
  rm -f talk.srt talk.SRT
  run $args
  out_file=talk.srt; [ -e talk.SRT ] && out_file=talk.SRT
  check "[$args] exit 0" test "$rc" -eq 0
  check "[$args] no error" test -z "$(grep -v ': warning: ' err.log)"
  check "[$args] the entries of a drop" cmp -s <(texts_of "$out_file") <(texts_of beat.srt)
  check "[$args] times in milliseconds, in order" times_in_order "$out_file"
  check "[$args] timed to the speech" test -n "$(times_of "$out_file" | grep -v ',000 --> ')"
  unchanged "[$args]" talk.txt talk.wav
  rm -f talk.TXT talk.WAV talk.SRT
done

# The same bytes from a WAV as the native program writes.
if [ -n "$native" ]; then
  run talk.txt talk.wav
  mv talk.srt here.srt
  "$native" talk.txt talk.wav 2>/dev/null
  check "the native program's bytes" cmp -s here.srt talk.srt
  unchanged "native" talk.txt talk.wav
fi

# --- The timeline page, beside the subtitle.
rm -f talk.timeline.html
run --timeline talk.txt talk.wav
check "timeline: exit 0" test "$rc" -eq 0
check "timeline: written" test -s talk.timeline.html
check "timeline: five entries" test "$(grep -c '^\[[0-9]*,[0-9]*,[01],"' talk.timeline.html)" -eq 5
check "timeline: the first words" grep -q '"Good morning, everyone."' talk.timeline.html
check "timeline: nothing from the network" test -z "$(grep -E 'https?:|src=|href=' talk.timeline.html)"
unchanged "timeline" talk.txt talk.wav
rm -f talk.timeline.html
run talk.txt talk.wav
check "no timeline unless asked" test ! -e talk.timeline.html
unchanged "no timeline" talk.txt talk.wav

# --- More entries than the speech can hold: all written, the squeezed ones named, exit 0.
for i in $(seq 1 40); do printf 'Line number %d of a long script.\r\n' "$i"; done > squeeze.txt
make_speech squeeze.wav "Just one short line."
keep squeeze.txt squeeze.wav
run squeeze.txt squeeze.wav
check "squeezed: exit 0" test "$rc" -eq 0
check "squeezed: every entry written" test "$(times_of squeeze.srt | wc -l)" -eq 40
check "squeezed: times in order" times_in_order squeeze.srt
check "squeezed: a warning names the entries" \
  grep -qE '^torvane-convert: squeeze.txt: warning: entr(y [0-9]+|ies [0-9]+-[0-9]+) around [0-9]{2}:[0-9]{2}:[0-9]{2}: check (it|them)' err.log
unchanged "squeezed" squeeze.txt squeeze.wav

# --- Bad input: a message naming the file, exit 1, and no subtitle created or truncated.
printf 'not a recording at all\n' > junk.wav
make_wav quiet.wav silence 3
printf '\r\n\r\n' > blank.txt
cp talk.txt junk.txt; cp talk.txt quiet.txt; cp talk.txt gone.txt
keep junk.wav quiet.wav junk.txt quiet.txt blank.txt gone.txt
bad_input() {  # bad_input LABEL MESSAGE-PATTERN ARGS...
  local label=$1 pattern=$2 script; shift 2
  for script in "$@"; do case $script in *.txt) break ;; esac; done
  local subtitle=${script%.txt}.srt
  for before in none old; do
    rm -f "$subtitle" "${script%.txt}.timeline.html"
    [ $before = old ] && printf 'older subtitle\r\n' > "$subtitle"
    run --timeline "$@"
    check "[$label, $before] exit 1" test "$rc" -eq 1
    check "[$label, $before] message" grep -qE "$pattern" err.log
    check "[$label, $before] one line" test "$(wc -l < err.log)" -eq 1
    if [ $before = old ]; then
      check "[$label] subtitle not truncated" cmp -s "$subtitle" <(printf 'older subtitle\r\n')
    else
      check "[$label] no subtitle created" test ! -e "$subtitle"
    fi
    check "[$label, $before] no timeline" test ! -e "${script%.txt}.timeline.html"
  done
}
bad_input "not a recording" '^torvane-convert: junk.wav: not a recording this system can decode, or a damaged one$' junk.txt junk.wav
bad_input "silence" '^torvane-convert: quiet.wav: no speech found in the recording$' quiet.txt quiet.wav
bad_input "no text" '^torvane-convert: blank.txt: the script has no text to time to talk.wav$' --audio talk.wav blank.txt
bad_input "missing recording" '^torvane-convert: gone.wav: cannot open: ' --audio gone.wav gone.txt
unchanged "bad input" junk.wav quiet.wav junk.txt quiet.txt blank.txt gone.txt talk.wav

# --- What needs the real decoders: MP3, and a video without sound.
if ffmpeg -v error -i talk.wav -ar 22050 talk-mp3.mp3 && cp talk.txt talk-mp3.txt &&
   run talk-mp3.txt talk-mp3.mp3 && [ "$rc" -eq 0 ]; then
  check "mp3: the entries of a drop" cmp -s <(texts_of talk-mp3.srt) <(texts_of beat.srt)
  check "mp3: times in order" times_in_order talk-mp3.srt
  ffmpeg -v error -f lavfi -i color=c=black:s=64x64:d=2 -an -c:v libx264 mute.mp4 &&
    cp talk.txt mute.txt && keep mute.txt mute.mp4
  bad_input "video without sound" '^torvane-convert: mute.mp4: the video holds no sound$' mute.txt mute.mp4
  unchanged "video without sound" mute.txt mute.mp4
else
  echo "skipped: MP3 and video cases (this torvane-convert reads WAV only: $err)"
fi

finish timing_cli
