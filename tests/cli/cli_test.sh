#!/usr/bin/env bash
# torvane-convert as a command-line user meets it: exit codes, messages, and the bytes it
# writes, with every source checked unchanged afterwards.
#   cli_test.sh [RUNNER] PROGRAM   e.g. cli_test.sh wine-run.sh torvane-convert.exe
set -u
tool=()
for part in "$@"; do tool+=("$(realpath "$part")"); done
here=$(dirname "$(realpath "$0")")
source "$here/cli_checks.sh"

entries() {  # the expected subtitle for lines "A" and "B" at interval $1
  local i=$1
  printf '1\r\n00:00:00,000 --> 00:00:%02d,000\r\nA\r\n\r\n' "$i"
  printf '2\r\n00:00:%02d,000 --> 00:00:%02d,000\r\nB\r\n\r\n' "$i" $((2 * i))
}

printf 'A\r\nB\r\n' > memo.txt
cp memo.txt memo.orig

# The interval in each of its spellings, before or after the file.
for args in "memo.txt" "--interval 12 memo.txt" "--interval=12 memo.txt" "-i 12 memo.txt" \
            "memo.txt --interval 12"; do
  rm -f memo.srt
  run $args
  want=5; case $args in *12*) want=12 ;; esac
  check "[$args] exit 0" test "$rc" -eq 0
  check "[$args] quiet" test -z "$out$err"
  check "[$args] bytes" cmp -s memo.srt <(entries "$want")
  check "[$args] source unchanged" cmp -s memo.txt memo.orig
done

# Refused and failing files are named on stderr; the others are still converted.
printf 'doc\n' > memo.doc
printf 'x\n' > other.txt
cp other.txt other.orig
rm -f memo.srt
run memo.doc gone.txt other.txt
check "mixed: exit 1" test "$rc" -eq 1
check "mixed: refusal names the file" grep -q '^torvane-convert: memo.doc: not a text file' err.log
check "mixed: missing file named" grep -q '^torvane-convert: gone.txt: cannot open: No such file' err.log
check "mixed: two lines of errors" test "$(wc -l < err.log)" -eq 2
check "mixed: good file converted" cmp -s other.srt <(printf '1\r\n00:00:00,000 --> 00:00:05,000\r\nx\r\n\r\n')
check "mixed: source unchanged" cmp -s other.txt other.orig
check "mixed: nothing for the refused" test ! -e memo.srt

# "-" is a file name like any other, here one that is no text file.
rm -f memo.srt
run - memo.txt
check "dash alone: exit 1" test "$rc" -eq 1
check "dash alone: refused as a name" \
  test "$err" = 'torvane-convert: -: not a text file (the name must hold ".txt" or ".TXT")'
check "dash alone: the other converted" cmp -s memo.srt <(entries 5)

# A name that derives itself is never written.
printf 'keep me\n' > self.txt.srt
cp self.txt.srt self.orig
run self.txt.srt
check "self: exit 1" test "$rc" -eq 1
check "self: explained" grep -q 'would be the source itself' err.log
check "self: source unchanged" cmp -s self.txt.srt self.orig

# A folder named like a text file.
mkdir notes.txt
run notes.txt
check "folder: exit 1" test "$rc" -eq 1
check "folder: explained" grep -q 'notes.txt: cannot open: Is a directory' err.log
check "folder: nothing created" test ! -e notes.srt

# Sources that are not regular files are refused at once: a FIFO nobody writes to, and
# links to two devices, one of which never ends. And a write that fails, as on a full disk,
# is reported. FIFOs and devices are this system's: a Windows program does not get them.
if [[ "${tool[*]}" != *.exe ]]; then
  mkfifo fifo.txt
  ln -s /dev/null null.txt
  ln -s /dev/zero zero.txt
  for name in fifo null zero; do
    for args in "$name.txt" "--utf-8 $name.txt"; do
      run $args
      check "[$args] exit 1" test "$rc" -eq 1
      check "[$args] explained" grep -q "^torvane-convert: $name.txt: cannot open: " err.log
      check "[$args] says not a regular file" \
        test "$err" = "torvane-convert: $name.txt: cannot open: not a regular file"
      check "[$args] nothing created" test ! -e $name.srt
    done
  done

  if [ -c /dev/full ]; then
    printf 'A\nB\n' > full.txt
    cp full.txt full.orig
    ln -s /dev/full full.srt
    run full.txt
    check "full: exit 1" test "$rc" -eq 1
    check "full: explained" \
      test "$err" = "torvane-convert: full.txt: writing full.srt failed; it is incomplete"
    check "full: source unchanged" cmp -s full.txt full.orig
    # The file after the failed one in the same run is written whole, and not reported; so is
    # an empty one, for which nothing at all is written.
    entries 5 > memo.want
    : > empty.txt
    : > empty.want
    keep full.txt memo.txt empty.txt
    for args in "full.txt memo.txt" "-u full.txt memo.txt" "full.txt empty.txt" \
                "-u full.txt empty.txt"; do
      next=${args##* }
      rm -f "${next%.txt}.srt"
      run $args
      check "[$args] exit 1" test "$rc" -eq 1
      check "[$args] only the failed file reported" \
        test "$err" = "torvane-convert: full.txt: writing full.srt failed; it is incomplete"
      check "[$args] the next converted" cmp -s "${next%.txt}.srt" "${next%.txt}.want"
      unchanged "[$args]" full.txt "$next"
    done
    rm -f memo.want empty.want full.txt.orig memo.txt.orig empty.txt.orig
  else
    echo "skipped: no /dev/full here"
  fi
fi

# What only this system's names and files allow: a folder in the subtitle's place, paths
# longer than a Windows path, a symbolic link. Wine reports and refuses these its own way.
if [[ "${tool[*]}" != *.exe ]]; then
  # A subtitle name that cannot be created is named in the message; the next file converts.
  mkdir blocked.srt
  printf 'A\nB\n' > blocked.txt
  rm -f memo.srt
  for args in "blocked.txt memo.txt" "--utf-8 blocked.txt memo.txt"; do
    run $args
    check "[$args] exit 1" test "$rc" -eq 1
    check "[$args] names the subtitle file" \
      test "$err" = "torvane-convert: blocked.txt: cannot create blocked.srt: Is a directory"
    check "[$args] the next converted" cmp -s memo.srt <(entries 5)
    rm -f memo.srt
  done

  # Paths longer than a Windows path: they are this system's, and convert. One so long that
  # its subtitle name would not fit is refused.
  deep=$(printf 'd%.0s' {1..250})
  mkdir "$deep"
  printf 'A\nB\n' > "$deep/memo.txt"
  run "$deep/memo.txt"
  check "long path: exit 0" test "$rc" -eq 0
  check "long path: converted" cmp -s "$deep/memo.srt" <(entries 5)
  dots=$(printf './%.0s' {1..1900})
  run "${dots}memo.txt"
  check "path of 3,808 bytes: converted" test "$rc" -eq 0 -a -z "$err"
  check "path of 3,808 bytes: bytes" cmp -s memo.srt <(entries 5)
  dots=$(printf './%.0s' {1..2100})
  run "${dots}memo.txt"
  check "path of 4,208 bytes: exit 1" test "$rc" -eq 1
  check "path of 4,208 bytes: explained" test "$err" = "torvane-convert: ${dots}memo.txt: path too long"

  # Another name of the source: the message names both.
  printf 'A\n' > linked.txt
  ln -s linked.txt linked.srt
  run linked.txt
  check "link: exit 1" test "$rc" -eq 1
  check "link: explained" test "$err" = \
    "torvane-convert: linked.txt: the subtitle file linked.srt would be the source itself; skipped"
  check "link: source unchanged" test "$(cat linked.txt)" = A
fi

# "--" lets a file name begin with a dash.
printf 'A\nB\n' > -dash.txt
run -- -dash.txt
check "dash: exit 0" test "$rc" -eq 0
check "dash: converted" cmp -s ./-dash.srt <(entries 5)

# Usage errors: exit 2, nothing converted.
rm -f memo.srt
for args in "--" "--interval" "--interval 0 memo.txt" "--interval 61 memo.txt" \
            "--interval abc memo.txt" "--interval=-5 memo.txt" "--bogus memo.txt" \
            "--interval:12 memo.txt" "--interval12 memo.txt" "-i12 memo.txt" "--interval= memo.txt" \
            "-interval 12 memo.txt" "--i 12 memo.txt" "--help2 memo.txt" "-hh memo.txt" \
            "--version2 memo.txt" "--interval" "-i" "--audio --timeline memo.wav memo.txt" \
            "--interval --utf-8 memo.txt"; do
  run $args
  check "[$args] exit 2" test "$rc" -eq 2
  check "[$args] says why" grep -q '^torvane-convert: ' err.log
  check "[$args] nothing written" test ! -e memo.srt
done
# Started with nothing at all, as a double-click starts it: the whole usage, as an error.
run
check "no arguments: exit 2" test "$rc" -eq 2
check "no arguments: usage on stderr" grep -q '^Usage: torvane-convert \[--interval N\] FILE' err.log
check "no arguments: the options too" grep -q '^  -u, --utf-8 ' err.log
check "no arguments: nothing on stdout" test -z "$out"
run --interval 0 memo.txt
check "too small explained" grep -q 'too small' err.log
run --interval 61 memo.txt
check "too large explained" grep -q 'too large' err.log

# --help and --version end the run at once, whatever follows: nothing is converted.
for args in "--help memo.txt" "memo.txt -h" "--version memo.txt" "memo.txt --version" \
            "--help --bogus memo.txt" "-h --interval 0 memo.txt"; do
  rm -f memo.srt
  run $args
  check "[$args] exit 0" test "$rc" -eq 0
  case $args in
    *-h*) check "[$args] usage" grep -q '^Usage: torvane-convert \[--interval N\] FILE' out.log ;;
    *) check "[$args] version" test "$out" = "torvane-convert (Torvane) 1.3" ;;
  esac
  check "[$args] nothing converted" test ! -e memo.srt
  check "[$args] nothing on stderr" test -z "$err"
done

run --help
check "help: exit 0" test "$rc" -eq 0
check "help: usage" grep -q '^Usage: torvane-convert \[--interval N\] FILE' out.log
case ${tool[-1]} in  # the marker in the encoding of the system's terminals
  *.exe) marker=$(printf '<<改行>>' | iconv -f UTF-8 -t CP932) ;;
  *) marker='<<改行>>' ;;
esac
check "help: the marker as the terminal reads it" env LC_ALL=C grep -qF "line \"$marker\" in" out.log
check "help: every line fits an 80-column terminal" test -z "$(LC_ALL=C awk 'length > 79' out.log)"
# The whole text, as a user reads it.
help=$(<"$here/help_en.txt")
printf '%s\n' "${help/MARKER/$marker}" > help.want
check "help: the whole text" cmp -s out.log help.want
run
check "no arguments: the whole help text on stderr" cmp -s err.log help.want

# Each usage error in its own words, and the way to the help.
try="Try 'torvane-convert --help' for more information."
while IFS='|' read -r args message; do
  run $args
  check "[$args] says exactly why" test "$err" = "torvane-convert: $message"$'\n'"$try"
done <<'EOF'
--bogus memo.txt|unknown option: --bogus
--interval|option requires an argument: --interval
memo.txt -i|option requires an argument: -i
--interval 0 memo.txt|interval '0' is too small (the least is 1 second)
--interval=61 memo.txt|interval '61' is too large (the most is 60 seconds)
-i 5s memo.txt|interval '5s' is not a whole number written in the digits 0-9
--|no FILE given
--interval 5|no FILE given
--from=utf-8 memo.txt|--from is only for --utf-8
--utf-8 --from latin-1 memo.txt|unknown encoding 'latin-1' (use shift-jis or utf-8)
--utf-8 --from|option requires an argument: --from
--audio --timeline talk.wav talk.txt|option requires an argument: --audio
-i --utf-8 memo.txt|option requires an argument: -i
--utf-8 --from -- memo.txt|option requires an argument: --from
--cps --4 memo.txt|option requires an argument: --cps
--cps= memo.txt|reading speed '' is not a whole number written in the digits 0-9
--cps 99999999999999999999 memo.txt|reading speed '99999999999999999999' is too large (the most is 30 characters a second)
--cps 18446744073709551620 memo.txt|reading speed '18446744073709551620' is too large (the most is 30 characters a second)
--timeline -i 5 memo.txt|--timeline is only for a recording (--audio, or one among the files)
--utf-8 --from utf memo.txt|unknown encoding 'utf' (use shift-jis or utf-8)
EOF
run --version
check "version" test "$rc" -eq 0 -a "$out" = "torvane-convert (Torvane) 1.3"

finish cli
