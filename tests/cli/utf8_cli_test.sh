#!/usr/bin/env bash
# torvane-convert --utf-8 as a command-line user meets it: options, messages, exit codes, the
# warning for bytes that cannot be decoded, the refusal of UTF-16, and ffmpeg reading the
# result. Expected text is Japanese written here in UTF-8; the Shift-JIS scripts are made
# from it by iconv. Every source is checked unchanged afterwards.
#   utf8_cli_test.sh PROGRAM [NO_CP932]   NO_CP932: a library to preload that makes iconv_open
#                                         fail, as on a system without code page 932
set -u
tool=("$(realpath "$1")")
no_cp932=${2:+$(realpath "$2")}
source "$(dirname "$0")/cli_checks.sh"

# The entries of the lines given, at 5 seconds, as a drop writes them.
entries() {
  local n=0 line
  for line in "$@"; do
    printf '%d\r\n00:00:%02d,000 --> 00:00:%02d,000\r\n%s\r\n\r\n' $((n + 1)) $((5 * n)) $((5 * n + 5)) "$line"
    n=$((n + 1))
  done
}

lines=("こんにちは、世界" "表示～ソフト①" "ｶﾀｶﾅ and ASCII" "行頭でない<<改行>>" "最後の行")
printf '%s\r\n' "${lines[@]}" > utf8.txt
iconv -f UTF-8 -t CP932 utf8.txt > sjis.txt
{ printf '\xef\xbb\xbf'; cat utf8.txt; } > bom.txt
for f in utf8 sjis bom; do cp $f.txt $f.orig; done
entries "${lines[@]}" > want.srt

# Each spelling of the option, on Shift-JIS, UTF-8 and UTF-8 with a byte-order mark.
for args in "-u" "--utf-8" "--utf-8 --from=shift-jis" "--from sjis -u" "--utf-8 --from=CP932" \
            "--from=Shift_JIS -u" "-u --from shiftjis" "-u --from=MS932" "-u --from Windows-31J"; do
  rm -f sjis.srt
  run $args sjis.txt
  check "[$args sjis] exit 0" test "$rc" -eq 0
  check "[$args sjis] quiet" test -z "$err$(cat out.log)"
  check "[$args sjis] bytes" cmp -s sjis.srt want.srt
  check "[$args sjis] source unchanged" cmp -s sjis.txt sjis.orig
done
for args in "-u" "--utf-8 --from=utf-8" "--from UTF8 --utf-8"; do
  for f in utf8 bom; do
    rm -f $f.srt
    run $args $f.txt
    check "[$args $f] exit 0" test "$rc" -eq 0
    check "[$args $f] bytes" cmp -s $f.srt want.srt
    check "[$args $f] source unchanged" cmp -s $f.txt $f.orig
  done
done

# Without the option nothing changes: the Shift-JIS bytes pass through.
run sjis.txt
check "plain: exit 0" test "$rc" -eq 0
check "plain: shift-jis kept" cmp -s sjis.srt <(iconv -f UTF-8 -t CP932 want.srt)

# --from decides even where the guess would not: "改改" in UTF-8 is also Shift-JIS ("謾ｹ謾ｹ").
printf '改改\n' > both.txt
run --utf-8 both.txt
check "guess: utf-8" cmp -s both.srt <(entries "改改")
for from in "--from=shift-jis" "--from sjis" "--from=windows-31j"; do
  run --utf-8 $from both.txt
  check "[$from] exit 0" test "$rc" -eq 0
  check "[$from] read as shift-jis" cmp -s both.srt <(entries "$(printf '改改' | iconv -f CP932 -t UTF-8)")
done

# Bytes that cannot be decoded: U+FFFD, one warning line naming the first offset, exit 0.
printf 'A\r\nB\x80C\r\n\x81\r\n' > bad.txt
cp bad.txt bad.orig
run --utf-8 bad.txt
check "undecodable: exit 0" test "$rc" -eq 0
check "undecodable: warning" test "$err" = \
  "torvane-convert: bad.txt: warning: bytes that are not valid Shift-JIS were written as U+FFFD; the first is at byte offset 4"
check "undecodable: written whole" cmp -s bad.srt <(entries A "B�C" "�")
check "undecodable: source unchanged" cmp -s bad.txt bad.orig
# Read as UTF-8 when asked, in each spelling: the same U+FFFD, and the warning says UTF-8.
for from in "--from utf-8" "--from=UTF-8" "--from utf8"; do
  run --utf-8 $from bad.txt
  check "[$from] exit 0" test "$rc" -eq 0
  check "[$from] warning" test "$err" = \
    "torvane-convert: bad.txt: warning: bytes that are not valid UTF-8 were written as U+FFFD; the first is at byte offset 4"
  check "[$from] written whole" cmp -s bad.srt <(entries A "B�C" "�")
done
printf '\xef\xbb\xbfok\n\xe6\x94\n' > badutf8.txt
run --utf-8 badutf8.txt
check "undecodable utf-8: warning" test "$err" = \
  "torvane-convert: badutf8.txt: warning: bytes that are not valid UTF-8 were written as U+FFFD; the first is at byte offset 6"

# The warning belongs to the file it names: a file after it gets none.
for args in "bad.txt sjis.txt" "sjis.txt bad.txt"; do
  rm -f sjis.srt
  run --utf-8 $args
  check "[$args] exit 0" test "$rc" -eq 0
  check "[$args] one warning, for bad.txt" test "$err" = \
    "torvane-convert: bad.txt: warning: bytes that are not valid Shift-JIS were written as U+FFFD; the first is at byte offset 4"
  check "[$args] the other converted" cmp -s sjis.srt want.srt
done

# A file whose subtitle could not be written gets its error and no warning, even with bytes
# that were replaced; the next file is converted and reported as usual.
if [ -c /dev/full ]; then
  cp bad.txt badfull.txt
  ln -s /dev/full badfull.srt
  rm -f sjis.srt
  run --utf-8 badfull.txt sjis.txt
  check "full: exit 1" test "$rc" -eq 1
  check "full: the error alone" \
    test "$err" = "torvane-convert: badfull.txt: writing badfull.srt failed; it is incomplete"
  check "full: the next converted" cmp -s sjis.srt want.srt
  check "full: source unchanged" cmp -s badfull.txt bad.orig
else
  echo "skipped: no /dev/full here"
fi

# UTF-16 is refused before anything is written; the other files are still converted.
printf '\xff\xfeA\x00\r\x00\n\x00' > wide.txt
printf '\xfe\xff\x00A\x00\r\x00\n' > widebe.txt
cp wide.txt wide.orig
printf 'older\r\n' > wide.srt
rm -f sjis.srt widebe.srt
run --utf-8 wide.txt widebe.txt sjis.txt bad.txt
check "utf-16: exit 1" test "$rc" -eq 1
check "utf-16: explained" grep -q \
  '^torvane-convert: wide.txt: the file is UTF-16, which --utf-8 does not read; save it as UTF-8 (in Notepad: File > Save As, Encoding: UTF-8) and convert it again$' err.log
check "utf-16 big-endian: explained" grep -q '^torvane-convert: widebe.txt: the file is UTF-16' err.log
check "utf-16: three lines, the warning among them" test "$(wc -l < err.log)" -eq 3
check "utf-16: old subtitle untouched" test "$(cat wide.srt)" = "$(printf 'older\r\n')"
check "utf-16: nothing created" test ! -e widebe.srt
check "utf-16: source unchanged" cmp -s wide.txt wide.orig
check "utf-16: the others converted" cmp -s sjis.srt want.srt

# A system that cannot decode Shift-JIS: each Shift-JIS file is refused before its subtitle
# file is created; UTF-8 files are still converted.
if [ -n "$no_cp932" ]; then
  rm -f sjis.srt utf8.srt
  LD_PRELOAD=$no_cp932 ASAN_OPTIONS=verify_asan_link_order=0 run --utf-8 sjis.txt utf8.txt
  check "no cp932: exit 1" test "$rc" -eq 1
  check "no cp932: explained" \
    test "$err" = "torvane-convert: sjis.txt: this system cannot decode Shift-JIS (code page 932)"
  check "no cp932: nothing created" test ! -e sjis.srt
  check "no cp932: utf-8 converted" cmp -s utf8.srt want.srt
  check "no cp932: source unchanged" cmp -s sjis.txt sjis.orig
fi

# Usage errors: exit 2, a reason, nothing written.
rm -f sjis.srt
for args in "--from=utf-8" "--from shift-jis" "--utf-8 --from" "--utf-8 --from=latin-1" \
            "-u --from= " "--utf8" "--utf-8 --from:utf-8" "--utf-8 --fromutf-8" \
            "--utf-8 --from=utf" "--utf-8 --from=utf-8x" "--utf-8 --from=sjis-" \
            "--utf-8 --from=shift" "--utf-8 --from= utf-8" "--utf-8 --from=-utf-8" "-uu" \
            "--utf-8=1" "--utf-8 --from"; do
  run $args sjis.txt
  check "[$args] exit 2" test "$rc" -eq 2
  check "[$args] says why" grep -q '^torvane-convert: ' err.log
  check "[$args] nothing written" test ! -e sjis.srt
done
run --from=utf-8 sjis.txt
check "from alone explained" grep -q '^torvane-convert: --from is only for --utf-8$' err.log
run --utf-8 --from=latin-1 sjis.txt
check "unknown encoding explained" grep -q "unknown encoding 'latin-1' (use shift-jis or utf-8)" err.log

run --help
check "help: both usages" grep -q '^  or:  torvane-convert --utf-8 \[--from ENCODING\]' out.log
check "help: the option" grep -q '^  -u, --utf-8 ' out.log

# A real reader: ffmpeg takes every cue of the --utf-8 output without being told the
# encoding, drops the Japanese cues of the plain output, and needs -sub_charenc CP932 for it.
cues() {  # cues FILE [FFMPEG OPTIONS...]: the subtitle ffmpeg reads, as SRT with LF line ends
  local file=$1; shift
  ffmpeg -nostdin -hide_banner -loglevel error "$@" -i "$file" -f srt - 2>/dev/null | tr -d '\r'
}
# make test installs ffmpeg: without it the checks below would prove nothing.
check "ffmpeg is installed" command -v ffmpeg
want_lf=$(tr -d '\r' < want.srt)
cp sjis.txt plain.txt
run plain.txt
run --utf-8 sjis.txt
check "ffmpeg reads every cue of the utf-8 output" test "$(cues sjis.srt)" = "$want_lf"
check "ffmpeg loses cues of the plain output" test "$(cues plain.srt | grep -c ' --> ')" -lt 5 -a \
  "$(cues plain.srt -sub_charenc CP932 | grep -c ' --> ')" -eq 5
check "ffmpeg reads the plain output when told" test "$(cues plain.srt -sub_charenc CP932)" = "$want_lf"

finish "utf8 cli"
