#!/usr/bin/env bash
# torvane-convert's messages in English and in Japanese, byte for byte: which language the
# locale variables (and on Windows the display language) choose, and every message the
# program can be made to say here, in both. The Japanese is written here in UTF-8; what a
# Windows program writes to a file is its code page 932 encoding, made by iconv. Every
# source is checked unchanged after each run.
#   messages_test.sh [RUNNER] PROGRAM [NO_CP932]
#     e.g. messages_test.sh wine-run.sh torvane-convert.exe. NO_CP932 (native only): a
#     library to preload that makes iconv_open fail, as on a system without code page 932.
set -u
tool=()
no_cp932=
for part in "$@"; do
  case $part in
    *no_cp932*) no_cp932=$(realpath "$part") ;;
    *) tool+=("$(realpath "$part")") ;;
  esac
done
run_seconds=600  # under Wine the first run may make the prefix
here=$(dirname "$(realpath "$0")")
source "$here/cli_checks.sh"
source "$here/recordings.sh"
unset LC_ALL LC_MESSAGES LANG  # each run names its own

case ${tool[-1]} in
  *.exe)
    windows=1
    # Wine takes the ANSI code page from LC_CTYPE and the display language from
    # LC_MESSAGES; the program reads the same variables, which Wine hands on.
    english=(LANG=ja_JP.UTF-8 LC_MESSAGES=C)
    ;;
  *)
    windows=
    english=(LC_ALL=C)
    ;;
esac
japanese=(LANG=ja_JP.UTF-8)

# run_in VARIABLE=VALUE... -- ARGS...: the program with ARGS in that environment.
run_in() {
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  run_command env "${vars[@]}" "${tool[@]}" "$@"
  ran
}

# The bytes the program writes for a text in the language of its run.
english_bytes() { printf '%s' "$1"; }
japanese_bytes() {
  if [ -n "$windows" ]; then printf '%s' "$1" | iconv -f UTF-8 -t CP932; else printf '%s' "$1"; fi
}

# Every fixture, checked unchanged after each run.
fixtures=()
keep() { local file; for file in "$@"; do cp "$file" "$file.orig"; fixtures+=("$PWD/$file"); done; }
unchanged() {
  local file
  for file in "${fixtures[@]}"; do check "$1: $file unchanged" cmp -s "$file" "$file.orig"; done
}

# expect LABEL STATUS ENGLISH JAPANESE ARGS...: in each language, the status and exactly
# these lines on stderr (a line end after each), nothing on stdout.
expect() {
  local label=$1 status=$2 en=$3 ja=$4 language; shift 4
  for language in english japanese; do
    local text=$en vars=("${english[@]}")
    [ $language = japanese ] && text=$ja vars=("${japanese[@]}")
    run_in "${vars[@]}" -- "$@"
    check "[$label, $language] exit $status" test "$rc" -eq "$status"
    check "[$label, $language] message" cmp -s "$work/err.log" <(${language}_bytes "$text"$'\n')
    check "[$label, $language] nothing on stdout" test ! -s "$work/out.log"
    unchanged "[$label, $language]"
  done
}

try_en="Try 'torvane-convert --help' for more information."
try_ja='詳しくは「torvane-convert --help」を実行してください。'

# --- Which language: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
while IFS='|' read -r vars language; do
  read -ra vars <<<"$vars"
  run_in "${vars[@]}" -- gone.txt
  if [ "$language" = japanese ]; then
    want='torvane-convert: gone.txt: 開けません: ファイルまたはフォルダーが見つかりません'
  else
    want='torvane-convert: gone.txt: cannot open: No such file or directory'
  fi
  check "[${vars[*]}] speaks $language" cmp -s err.log <(${language}_bytes "$want"$'\n')
  check "[${vars[*]}] exit 1" test "$rc" -eq 1
done <<'EOF'
LANG=ja_JP.UTF-8|japanese
LANG=ja|japanese
LANG=ja_JP.eucJP|japanese
LC_MESSAGES=ja_JP.UTF-8 LANG=C|japanese
LC_ALL=ja_JP.UTF-8 LANG=C|japanese
LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8|japanese
LC_ALL=C LANG=ja_JP.UTF-8|english
LC_MESSAGES=C LANG=ja_JP.UTF-8|english
LC_ALL=POSIX LC_MESSAGES=ja_JP.UTF-8|english
LANG=C|english
LANG=en_US.UTF-8|english
LANG=de_DE.UTF-8|english
EOF

# --- Files refused or failing, and the warning of bytes that cannot be decoded.
printf 'A\r\nB\r\n' > memo.txt
printf 'doc\n' > memo.doc
printf 'keep me\n' > self.txt.srt
printf '\xff\xfeA\x00\r\x00\n\x00' > wide.txt
printf 'A\r\nB\x80C\r\n\x81\r\n' > bad.txt
mkdir notes.txt
keep memo.txt memo.doc self.txt.srt wide.txt bad.txt

expect "missing" 1 \
  'torvane-convert: gone.txt: cannot open: No such file or directory' \
  'torvane-convert: gone.txt: 開けません: ファイルまたはフォルダーが見つかりません' \
  gone.txt
expect "not a text file" 1 \
  'torvane-convert: memo.doc: not a text file (the name must hold ".txt" or ".TXT")' \
  'torvane-convert: memo.doc: テキストファイルではありません（名前に「.txt」か「.TXT」を含むファイルだけを変換します）' \
  memo.doc
expect "folder" 1 \
  'torvane-convert: notes.txt: cannot open: Is a directory' \
  'torvane-convert: notes.txt: 開けません: フォルダーです' \
  notes.txt
expect "subtitle is the source" 1 \
  'torvane-convert: self.txt.srt: the subtitle file self.txt.srt would be the source itself; skipped' \
  'torvane-convert: self.txt.srt: 字幕ファイル self.txt.srt がこのファイル自身になってしまうため、変換しませんでした' \
  self.txt.srt
expect "utf-16" 1 \
  'torvane-convert: wide.txt: the file is UTF-16, which --utf-8 does not read; save it as UTF-8 (in Notepad: File > Save As, Encoding: UTF-8) and convert it again' \
  'torvane-convert: wide.txt: UTF-16 のファイルは --utf-8 でも読めません。メモ帳の［名前を付けて保存］で、文字コードを「UTF-8」にして保存し直してから、もう一度変換してください' \
  --utf-8 wide.txt
check "utf-16: nothing written" test ! -e wide.srt
expect "undecodable bytes" 0 \
  'torvane-convert: bad.txt: warning: bytes that are not valid Shift-JIS were written as U+FFFD; the first is at byte offset 4' \
  'torvane-convert: bad.txt: 警告: Shift-JIS として正しくないバイトを U+FFFD として書きました。最初のものは先頭から 4 バイトの位置です' \
  --utf-8 bad.txt
expect "undecodable bytes as UTF-8" 0 \
  'torvane-convert: bad.txt: warning: bytes that are not valid UTF-8 were written as U+FFFD; the first is at byte offset 4' \
  'torvane-convert: bad.txt: 警告: UTF-8 として正しくないバイトを U+FFFD として書きました。最初のものは先頭から 4 バイトの位置です' \
  --utf-8 --from utf-8 bad.txt
dots=$(printf './%.0s' {1..2100})
expect "path too long" 1 \
  "torvane-convert: ${dots}memo.txt: path too long" \
  "torvane-convert: ${dots}memo.txt: パスが長すぎます" \
  "${dots}memo.txt"

if [ -n "$windows" ]; then
  printf 'A\n' > café.txt
  keep café.txt
  expect "unspellable name" 1 \
    'torvane-convert: caf?.txt: cannot open: code page 932 cannot spell this name' \
    'torvane-convert: caf?.txt: 開けません: コードページ 932 ではこの名前を表せません' \
    café.txt
else
  mkfifo fifo.txt
  expect "not a regular file" 1 \
    'torvane-convert: fifo.txt: cannot open: not a regular file' \
    'torvane-convert: fifo.txt: 開けません: ふつうのファイルではありません' \
    fifo.txt
  mkdir blocked.srt
  cp memo.txt blocked.txt
  keep blocked.txt
  expect "subtitle not created" 1 \
    'torvane-convert: blocked.txt: cannot create blocked.srt: Is a directory' \
    'torvane-convert: blocked.txt: blocked.srt を作れません: フォルダーです' \
    blocked.txt
  if [ -c /dev/full ]; then
    cp memo.txt full.txt
    keep full.txt
    ln -s /dev/full full.srt
    expect "write failed" 1 \
      'torvane-convert: full.txt: writing full.srt failed; it is incomplete' \
      'torvane-convert: full.txt: full.srt を書き込めませんでした。full.srt は途中までしか書かれていません' \
      full.txt
  fi
  if [ -n "$no_cp932" ]; then
    iconv -f UTF-8 -t CP932 <<<'改行' > sjis.txt
    keep sjis.txt
    run_seconds=60 LD_PRELOAD=$no_cp932 ASAN_OPTIONS=verify_asan_link_order=0 \
      expect "no code page 932" 1 \
      'torvane-convert: sjis.txt: this system cannot decode Shift-JIS (code page 932)' \
      'torvane-convert: sjis.txt: このシステムでは Shift-JIS（コードページ 932）を読めません' \
      --utf-8 sjis.txt
  fi
fi

# --- Recordings and scripts that cannot be timed, and a timeline page not written.
make_wav lone.wav noise 1
make_wav quiet.wav silence 3
cp lone.wav loud.wav
printf 'not a recording at all\n' > junk.wav
printf '\r\n\r\n' > blank.txt
cp memo.txt junk.txt; cp memo.txt quiet.txt; cp memo.txt gone2.txt
keep lone.wav quiet.wav loud.wav junk.wav blank.txt junk.txt quiet.txt gone2.txt

expect "recording without a script" 1 \
  'torvane-convert: lone.wav: no script of the same name (a ".txt" file) among the files to time to this recording' \
  'torvane-convert: lone.wav: この録音に合わせる同じ名前の台本（「.txt」のファイル）が、指定したファイルの中にありません' \
  lone.wav
expect "not a recording" 1 \
  'torvane-convert: junk.wav: not a recording this system can decode, or a damaged one' \
  'torvane-convert: junk.wav: このシステムで読める録音ではないか、壊れた録音です' \
  junk.txt junk.wav
expect "no speech" 1 \
  'torvane-convert: quiet.wav: no speech found in the recording' \
  'torvane-convert: quiet.wav: 録音に話し声が見つかりません' \
  quiet.txt quiet.wav
expect "no text" 1 \
  'torvane-convert: blank.txt: the script has no text to time to loud.wav' \
  'torvane-convert: blank.txt: 台本に、loud.wav に合わせる文字がありません' \
  --audio loud.wav blank.txt
expect "missing recording" 1 \
  'torvane-convert: gone.wav: cannot open: No such file or directory' \
  'torvane-convert: gone.wav: 開けません: ファイルまたはフォルダーが見つかりません' \
  --audio gone.wav gone2.txt
check "no subtitle for a failed timing" test ! -e junk.srt -a ! -e quiet.srt -a ! -e blank.srt

# The warnings of entries placed without confidence: which entries and times the aligner
# names is its own affair, so the Japanese run must name the same ones as the English run,
# in the Japanese words written here.
in_japanese() {  # the English warnings of the last run, as the Japanese run must word them
  sed -E \
    -e 's/: warning: entry ([0-9]+) around ([0-9:]+): check it \(placed without confidence\)$/: 警告: \1 番の字幕（\2 あたり）を確認してください（自信を持って時刻を決められませんでした）/' \
    -e 's/: warning: entry ([0-9]+) around ([0-9:]+): check it \(the speech leaves too little room\)$/: 警告: \1 番の字幕（\2 あたり）を確認してください（話し声に対して字幕が多く、詰めて並べました）/' \
    -e 's/: warning: entries ([0-9]+)-([0-9]+) around ([0-9:]+): check them \(placed without confidence\)$/: 警告: \1 番から \2 番の字幕（\3 あたり）を確認してください（自信を持って時刻を決められませんでした）/' \
    -e 's/: warning: entries ([0-9]+)-([0-9]+) around ([0-9:]+): check them \(the speech leaves too little room\)$/: 警告: \1 番から \2 番の字幕（\3 あたり）を確認してください（話し声に対して字幕が多く、詰めて並べました）/' \
    -e 's/: warning: ([0-9]+) more entries to check; --timeline shows them all$/: 警告: ほかにも確認が必要な字幕が \1 件あります。--timeline のページにすべて表示されます/' \
    "$1"
}
words=(apple river window garden yellow morning silver basket candle forest pencil orange
       tiger meadow harbor violin copper lantern saddle pepper marble rocket thunder velvet)
lines=() read_lines=() yes_lines=()
for word in "${words[@]}"; do
  read_lines+=("The $word is on the table today.")
  lines+=("The $word is on the table today."
          "Nobody ever reads this very long $word line which goes on and on about nothing at all.")
done
for word in "${words[@]:0:12}"; do yes_lines+=("Yes." "The $word is on the table today."); done
speech_pause=0.8
make_speech long.wav "${read_lines[@]}"
make_speech short.wav "${read_lines[@]:0:12}"
printf '%s\r\n' "${lines[@]}" > long.txt             # more runs in doubt than are named
printf '%s\r\n' "${lines[@]:0:24}" > short.txt       # a line never read
printf '%s\r\n' "${yes_lines[@]}" > yes.txt          # lines the speech has no room for
cp short.wav yes.wav
keep long.wav short.wav yes.wav long.txt short.txt yes.txt
for name in long short yes; do
  run_in "${english[@]}" -- $name.txt $name.wav
  check "[$name, english] exit 0" test "$rc" -eq 0
  check "[$name, english] warnings" grep -q ': warning: ' err.log
  [ $name = long ] && check "[long] the count of runs left out" grep -q 'more entries to check' err.log
  in_japanese err.log > warnings.ja
  check "[$name] every warning has Japanese words" test -z "$(grep ': warning: ' warnings.ja)"
  run_in "${japanese[@]}" -- $name.txt $name.wav
  check "[$name, japanese] exit 0" test "$rc" -eq 0
  check "[$name, japanese] warnings" cmp -s err.log <(japanese_bytes "$(cat warnings.ja)"$'\n')
  unchanged "[$name]"
done

mkdir page && cd page || exit 1
printf '%s\r\n' "${read_lines[@]:0:12}" > talk.txt
cp ../short.wav talk.wav
mkdir talk.timeline.html
keep talk.txt talk.wav
if [ -n "$windows" ]; then reason=("Permission denied" "アクセスが許可されていません")
else reason=("Is a directory" "フォルダーです"); fi
expect "timeline not created" 1 \
  "torvane-convert: talk.txt: cannot create talk.timeline.html: ${reason[0]}" \
  "torvane-convert: talk.txt: talk.timeline.html を作れません: ${reason[1]}" \
  --timeline talk.txt talk.wav
cd "$work" || exit 1

cp memo.txt mute.txt
if command -v ffmpeg >/dev/null &&
   ffmpeg -v error -f lavfi -i color=c=black:s=64x64:d=2 -an -c:v libx264 mute.mp4 &&
   run_in "${english[@]}" -- mute.txt mute.mp4 && grep -q 'holds no sound' err.log; then
  keep mute.txt mute.mp4
  expect "video without sound" 1 \
    'torvane-convert: mute.mp4: the video holds no sound' \
    'torvane-convert: mute.mp4: 動画に音声が入っていません' \
    mute.txt mute.mp4
else
  echo "skipped: a video without sound (this torvane-convert reads WAV only)"
fi

# --- Usage errors, each followed by the way to the help; exit 2.
while IFS='|' read -r args en ja; do
  expect "$args" 2 "torvane-convert: $en"$'\n'"$try_en" "torvane-convert: $ja"$'\n'"$try_ja" $args
done <<'EOF'
--bogus memo.txt|unknown option: --bogus|不明なオプションです: --bogus
memo.txt -i|option requires an argument: -i|値が必要なオプションです: -i
--utf-8 --from latin-1 memo.txt|unknown encoding 'latin-1' (use shift-jis or utf-8)|不明な文字コードです: 「latin-1」（shift-jis か utf-8 を指定してください）
-i 5s memo.txt|interval '5s' is not a whole number written in the digits 0-9|秒間隔「5s」は、0～9 の数字だけで書いた整数ではありません
--interval 0 memo.txt|interval '0' is too small (the least is 1 second)|秒間隔「0」は小さ過ぎます（1 秒以上にしてください）
--interval=61 memo.txt|interval '61' is too large (the most is 60 seconds)|秒間隔「61」は大き過ぎます（60 秒以下にしてください）
--cps four memo.txt|reading speed 'four' is not a whole number written in the digits 0-9|読む速さ「four」は、0～9 の数字だけで書いた整数ではありません
--cps 0 memo.txt|reading speed '0' is too small (the least is 1 character a second)|読む速さ「0」は小さ過ぎます（1 秒に 1 文字以上にしてください）
--cps 31 memo.txt|reading speed '31' is too large (the most is 30 characters a second)|読む速さ「31」は大き過ぎます（1 秒に 30 文字以下にしてください）
--from=utf-8 memo.txt|--from is only for --utf-8|--from は --utf-8 と一緒に使います
--cps 4 --interval 3 memo.txt|--interval, --cps and --audio each choose the timing: give one|--interval、--cps、--audio はどれも時刻の付け方を決めます。1つだけ指定してください
--timeline -i 3 memo.txt|--timeline is only for a recording (--audio, or one among the files)|--timeline は、録音（--audio か、ファイルの中の録音）と一緒に使います
-i 3 memo.txt lone.wav|a recording among the files is a timing of its own: give no --interval, --cps or --audio with it|ファイルの中の録音は、それだけで時刻の付け方を決めます。--interval、--cps、--audio は一緒に指定しないでください
--audio lone.wav memo.txt blank.txt|--audio times one FILE: give exactly one|--audio で時刻を付ける FILE は1つだけです。1つ指定してください
--|no FILE given|FILE が指定されていません
EOF
check "usage errors: nothing converted" test ! -e memo.srt
rm -f memo.srt

# --- The help, on stdout when asked for and on stderr (exit 2) when started with nothing;
# the version, the same in both.
help_en=$(<"$here/help_en.txt")
help_ja=$(<"$here/help_ja.txt")
# The English names the marker in the terminal's encoding, which iconv spells here.
if [ -n "$windows" ]; then
  help_en_bytes() { printf '%s\n' "${help_en/MARKER/$(printf '<<改行>>' | iconv -f UTF-8 -t CP932)}"; }
else
  help_en_bytes() { printf '%s\n' "${help_en/MARKER/<<改行>>}"; }
fi
for language in english japanese; do
  if [ $language = english ]; then vars=("${english[@]}"); want() { help_en_bytes; }
  else vars=("${japanese[@]}"); want() { japanese_bytes "$help_ja"$'\n'; }; fi
  run_in "${vars[@]}" -- --help memo.txt
  check "[help, $language] exit 0" test "$rc" -eq 0
  check "[help, $language] the whole text" cmp -s out.log <(want)
  check "[help, $language] nothing on stderr" test ! -s err.log
  run_in "${vars[@]}" --
  check "[no arguments, $language] exit 2" test "$rc" -eq 2
  check "[no arguments, $language] the whole text on stderr" cmp -s err.log <(want)
  run_in "${vars[@]}" -- --version
  check "[version, $language]" test "$rc" -eq 0 -a "$out" = "torvane-convert (Torvane) 1.3"
done
check "help: every Japanese line fits an 80-column terminal" \
  test "$(printf '%s\n' "$help_ja" | LC_ALL=C.UTF-8 wc -L)" -le 79
check "nothing converted by the help" test ! -e memo.srt

# --- On Windows with no locale variable, as under cmd.exe: the display language decides.
if [ -n "$windows" ]; then
  console_run() {  # console_run UNSET-OR-SET ARGS: through cmd.exe, which sets or clears them
    run_command env "${japanese[@]}" "${tool[0]}" cmd /c "$1&& $(winpath "${tool[1]}") $2"
    ran
  }
  winpath() { local path; path=$(realpath -m "$1"); printf 'Z:%s' "${path//\//\\}"; }
  console_run "set LANG=" gone.txt
  check "[display language Japanese] speaks Japanese" cmp -s err.log <(japanese_bytes \
    'torvane-convert: gone.txt: 開けません: ファイルまたはフォルダーが見つかりません'$'\n')
  check "[display language Japanese] exit 1" test "$rc" -eq 1
  console_run "set LANG=&& set LC_ALL=C" gone.txt
  check "[display language Japanese, LC_ALL=C] speaks English" cmp -s err.log \
    <(printf 'torvane-convert: gone.txt: cannot open: No such file or directory\n')
  check "[display language Japanese, LC_ALL=C] exit 1" test "$rc" -eq 1
fi

finish messages
