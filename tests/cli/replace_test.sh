#!/usr/bin/env bash
# An old subtitle file survives a conversion that fails halfway: on a full file system (a
# small tmpfs mounted here, which needs root), and when the program is killed. No temporary
# file is left behind, or the next run removes it.
#   replace_test.sh [RUNNER] PROGRAM   e.g. replace_test.sh wine-run.sh torvane-convert.exe
# Exits with 77 (skipped) only where no tmpfs can be mounted.
set -u
tool=()
for part in "$@"; do tool+=("$(realpath "$part")"); done
source "$(dirname "$0")/cli_checks.sh"

old='1\r\n00:00:00,000 --> 00:00:09,000\r\nold, hand-made\r\n\r\n'

listing_is() {  # listing_is LABEL NAME...: the current folder holds exactly these names
  local label=$1; shift
  check "$label: only $*" test "$(ls -A | tr '\n' ' ')" = "$* "
}

# --- A file system that fills up: 1 MB, where the source's subtitle needs 1.3 MB.
mkdir full
if ! mount -t tmpfs -o size=1m tmpfs full 2>mount.log; then
  echo "skipped: cannot mount a tmpfs here: $(cat mount.log)"
  exit 77
fi
trap 'umount "$work/full"; rm -rf "$work"' EXIT
cd full || exit 1
for i in $(seq 1 20000); do echo "line $i"; done > "$work/talk.orig"
for args in "talk.txt" "--utf-8 talk.txt"; do
  for before in old none; do
    label="[$args] full, $before"
    rm -f ./*
    cp "$work/talk.orig" talk.txt
    [ "$before" = old ] && printf "$old" > talk.srt
    run $args
    check "$label: exit 1" test "$rc" -eq 1
    check "$label: explained" test "$err" = \
      "torvane-convert: talk.txt: writing talk.srt failed: No space left on device; it was left as it was"
    check "$label: source unchanged" cmp -s talk.txt "$work/talk.orig"
    if [ "$before" = old ]; then
      check "$label: old subtitle kept" cmp -s talk.srt <(printf "$old")
      listing_is "$label" talk.srt talk.txt
    else
      listing_is "$label" talk.txt
    fi
  done
done

# The same failure as a Japanese user reads it: the system's reason in Japanese too.
rm -f ./*
cp "$work/talk.orig" talk.txt
run_command env -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 "${tool[@]}" talk.txt
ran
want='torvane-convert: talk.txt: talk.srt を書き込めませんでした（ディスクの空き容量が足りません）。talk.srt は元のままです'
case ${tool[-1]} in *.exe) want=$(printf '%s' "$want" | iconv -f UTF-8 -t CP932) ;; esac
check "[japanese] full: exit 1" test "$rc" -eq 1
check "[japanese] full: explained" test "$err" = "$want"
check "[japanese] full: source unchanged" cmp -s talk.txt "$work/talk.orig"
listing_is "[japanese] full" talk.txt

# Once there is room, the same run replaces it.
rm -f ./*
head -n 2000 "$work/talk.orig" > talk.txt
printf "$old" > talk.srt
run talk.txt
check "room again: exit 0" test "$rc" -eq 0
check "room again: replaced" test "$(head -c 42 talk.srt)" = "$(printf '1\r\n00:00:00,000 --> 00:00:05,000\r\nline 1\r\n')"
listing_is "room again" talk.srt talk.txt
cd "$work" || exit 1

# --- Killed halfway through a large file: the old subtitle stays; the next run removes
# the leftover and converts.
mkdir killed
cd killed || exit 1
yes 'a line of the script, long enough to make a large subtitle file' | head -c 200000000 > big.txt
printf "$old" > big.srt
"${tool[@]}" big.txt </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 3000); do
  [ "$(stat -c %s big.srt.torvane.tmp 2>/dev/null || echo 0)" -gt 4000000 ] && break
  sleep 0.01
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null
check "killed: stopped while writing" test -e big.srt.torvane.tmp
check "killed: old subtitle kept" cmp -s big.srt <(printf "$old")
run big.txt
check "next run: exit 0" test "$rc" -eq 0
check "next run: converted" test "$(head -c 34 big.srt)" = "$(printf '1\r\n00:00:00,000 --> 00:00:05,000\r\n')"
check "next run: to the end" test "$(stat -c %s big.srt)" -gt 300000000
listing_is "next run" big.srt big.txt

# Cut short by another program while it is read (POSIX only: Windows lets nobody shorten a
# file that is open for reading without write sharing). The program reads it through a
# mapping, where the system raises SIGBUS at a page that is gone: it must fail with its
# message, or convert what is left, and never die of the signal or harm the old subtitle.
if [ "${#tool[@]}" -eq 1 ]; then
  printf "$old" > big.srt
  "${tool[@]}" big.txt </dev/null >/dev/null 2>cut.log &
  pid=$!
  for _ in $(seq 1 3000); do
    [ "$(stat -c %s big.srt.torvane.tmp 2>/dev/null || echo 0)" -gt 4000000 ] && break
    sleep 0.01
  done
  truncate -s 1000000 big.txt
  wait "$pid"
  rc=$?
  check "cut short: no death by a signal (exit $rc)" test "$rc" -le 1
  if [ "$rc" -eq 1 ]; then
    check "cut short: explained" grep -q 'cut short by another program' cut.log
    check "cut short: old subtitle kept" cmp -s big.srt <(printf "$old")
  fi
  rm -f cut.log
  run big.txt
  check "after the cut: converted" test "$rc" -eq 0
  listing_is "after the cut" big.srt big.txt
fi
cd "$work" || exit 1

finish replace
