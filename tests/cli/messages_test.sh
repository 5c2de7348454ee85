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
source "$(dirname "$0")/cli_checks.sh"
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
make_wav() {  # make_wav FILE KIND SECONDS: 16 kHz mono 16-bit "silence" or "noise"
  python3 - "$@" <<'PY'
import random, struct, sys, wave
path, kind, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
random.seed(1)
with wave.open(path, "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(16000)
    n = int(seconds * 16000)
    w.writeframes(b"".join(struct.pack("<h", 0 if kind == "silence" else random.randint(-12000, 12000)) for _ in range(n)))
PY
}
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
make_speech() {  # make_speech FILE LINE...: espeak-ng reading the lines, 0.8 s apart
  local file=$1 line parts=() i=0; shift
  for line in "$@"; do
    espeak-ng -s 150 -w "$work/part$i.wav" "$line" && parts+=("$work/part$i.wav")
    i=$((i + 1))
  done
  python3 - "$file" "${parts[@]}" <<'PY'
import sys, wave
out = None
for part in sys.argv[2:]:
    with wave.open(part) as w:
        if out is None:
            out = wave.open(sys.argv[1], "wb"); out.setparams(w.getparams())
        out.writeframes(b"\0\0" * int(w.getframerate() * 0.8) + w.readframes(w.getnframes()))
out.writeframes(b"\0\0" * int(out.getframerate() * 0.8)); out.close()
PY
}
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
help_en=$(cat <<EOF
Usage: torvane-convert [--interval N] FILE...
  or:  torvane-convert --utf-8 [--from ENCODING] [--interval N] FILE...
  or:  torvane-convert [--utf-8] --cps N FILE...
  or:  torvane-convert [--utf-8] [--timeline] --audio RECORDING FILE
  or:  torvane-convert [--utf-8] [--timeline] FILE RECORDING...
Writes beside each FILE (a name holding ".txt" or ".TXT") a subtitle
file named like it with its last four bytes replaced by ".srt": one entry
per line, or per group of lines closed by a line "MARKER" in Shift-JIS.
The text keeps its bytes, as dropping FILE onto the Torvane window would.

Timing, one of three (the fixed beat of 5 seconds if none is given):
  -i, --interval N  seconds between entries, 1 to 60 (default 5)
      --cps N       as long as each entry's text takes to read at N
                    characters a second, 1 to 30 (Japanese subtitles use
                    4); a half-width character counts half; each entry
                    lasts 5/6 s to 7 s, 2 frames (83 ms) after the last
      --audio RECORDING  each entry where it is spoken in RECORDING (WAV,
                    MP3, M4A, AAC, MP4, MOV, MKV or WebM)
      --timeline    with a recording, also write beside FILE a page named
                    like it with ".timeline.html": the loudness of the
                    recording and the span of every entry
A RECORDING among the files times the FILE named the same but for its
ending (talk.mp4 times talk.txt), as --audio would. With --cps or a
recording, the times have milliseconds.

  -u, --utf-8       write the subtitle in UTF-8, as video sites, editors
                    and players want it; each FILE is read as UTF-8 if it
                    begins with a UTF-8 byte-order mark or is valid UTF-8
                    beyond ASCII, else as Shift-JIS (code page 932), and
                    the marker is looked for in that encoding; UTF-16
                    files are refused
      --from ENCODING  with --utf-8: read every FILE as shift-jis or utf-8
  -h, --help        show this help and exit
      --version     show the version and exit

Exit status: 0 if every file was converted, 1 if any was not, 2 on a usage
error. With --utf-8, bytes that cannot be decoded are written as U+FFFD and
a warning names the first; the file still counts as converted. So it does
when a warning names entries that a recording could not time with
confidence: check those entries.
EOF
)
help_ja=$(cat <<'EOF'
使い方: torvane-convert [--interval N] FILE...
 または: torvane-convert --utf-8 [--from ENCODING] [--interval N] FILE...
 または: torvane-convert [--utf-8] --cps N FILE...
 または: torvane-convert [--utf-8] [--timeline] --audio RECORDING FILE
 または: torvane-convert [--utf-8] [--timeline] FILE RECORDING...
FILE（名前に「.txt」か「.TXT」を含むファイル）ごとに、名前の最後の4バイトを
「.srt」に替えた字幕ファイルを、同じフォルダーに作ります。テキストの1行が
字幕の1つになります。Shift-JIS の「<<改行>>」で始まる行（マーカー）がある
ときは、マーカーまでの行が1つの字幕になります。文字のバイトはそのまま写し
ます（Torvane のウィンドウに FILE をドロップしたときと同じです）。

時刻の付け方（次の3つのどれか1つ。指定しなければ5秒間隔）:
  -i, --interval N  字幕の秒間隔。1～60 秒（既定は 5）
      --cps N       字幕の文を1秒に N 文字の速さで読む長さで表示します。
                    1～30（日本語の字幕では 4 が目安）。半角の文字は 0.5
                    文字と数えます。各字幕は 5/6 秒～7 秒で、前の字幕の
                    2 フレーム（83 ms）後に始まります
      --audio RECORDING  各字幕を、RECORDING でその文が話されている時刻に
                    合わせます（WAV、MP3、M4A、AAC、MP4、MOV、MKV、WebM）
      --timeline    録音に合わせるとき、FILE の隣にタイムラインのページ
                    （「.timeline.html」）も作ります。録音の音の大きさと、
                    各字幕の範囲を表示します
ファイルの中の RECORDING は、末尾だけが違う同じ名前の FILE に時刻を付けます
（talk.mp4 は talk.txt に）。--audio と同じです。--cps や録音を使ったときは、
時刻はミリ秒まで書かれます。

  -u, --utf-8       字幕ファイルを UTF-8 で書きます（動画サイト、編集ソフト、
                    プレーヤー向け）。FILE は、UTF-8 の BOM で始まるとき、
                    または正しい UTF-8 で ASCII 以外の文字を含むときは UTF-8、
                    それ以外は Shift-JIS（コードページ 932）として読み、
                    マーカーもその文字コードで探します。UTF-16 のファイルは
                    変換しません
      --from ENCODING  --utf-8 と一緒に使い、どの FILE も shift-jis か
                    utf-8 として読みます
  -h, --help        この使い方を表示して終わります
      --version     バージョンを表示して終わります

終了コード: すべて変換できたときは 0、変換できなかったファイルがあるときは
1、オプションの誤りは 2 です。--utf-8 で文字として読めないバイトは U+FFFD
として書き、最初のものを警告で示します。このときも、変換できたものとして
数えます。録音に自信を持って合わせられなかった字幕を警告で示したときも
同じです。その字幕を確認してください。
EOF
)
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
