#!/usr/bin/env bash
# Every character of code page 932 through `torvane-convert --utf-8`: the subtitle must hold
# what Python's cp932 codec (an independent decoder) reads, and where a second build is given,
# that build must write the very same bytes.
# Usage: utf8_all_characters.sh CONVERTER [--runner RUNNER] [--same-as OTHER_CONVERTER]
# RUNNER (such as Wine) runs CONVERTER; OTHER_CONVERTER runs natively.
set -u
tool=$(realpath "$1")
shift
runner=()
other=
while [ $# -gt 0 ]; do
  case $1 in
    --runner) runner=("$(realpath "$2")"); shift 2 ;;
    --same-as) other=$(realpath "$2"); shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The fixture and the subtitle expected from it. Python decodes each defined pair and each
# single byte it reads the same as Windows; the rest are written out by the converter's own
# rules: an undefined pair is its lead byte alone (U+FFFD) and then its trail byte read on its
# own; a lead byte alone, and 0x80, 0xA0 and 0xFD-0xFF (which Python decodes but Windows does
# not), are U+FFFD.
/usr/bin/python3 - <<'PY' || exit 1
leads = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
trails = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
FFFD = "\ufffd"

def single(byte):
    if byte in leads or byte in (0x80, 0xA0) or byte >= 0xFD:
        return FFFD
    return bytes([byte]).decode("cp932")

lines = []  # (source bytes, expected text) of each line
defined, undefined = [], []
for lead in leads:
    for trail in trails:
        pair = bytes([lead, trail])
        try:
            defined.append((pair, pair.decode("cp932")))
        except UnicodeDecodeError:
            # Followed by a space, so that the trail byte alone cannot pair with what follows.
            undefined.append((pair + b" ", FFFD + single(trail) + " "))
for group in (defined, undefined):
    for start in range(0, len(group), 60):
        row = group[start:start + 60]
        lines.append((b"".join(s for s, _ in row), "".join(t for _, t in row)))
# Every single byte but the four that shape lines (NUL, LF, CR, 0x1A), each followed by a space.
structural = (0x00, 0x0A, 0x0D, 0x1A)
singles = [b for b in range(256) if b not in structural]
lines.append((b"".join(bytes([b]) + b" " for b in singles),
              "".join(single(b) + " " for b in singles)))

source = b"".join(s + b"\r\n" for s, _ in lines)
expected = []
for number, (_, text) in enumerate(lines, 1):
    start, end = (number - 1) * 5, number * 5
    clock = lambda s: "%02d:%02d:%02d,000" % (s // 3600, s // 60 % 60, s % 60)
    expected.append("%d\r\n%s --> %s\r\n%s\r\n\r\n" % (number, clock(start), clock(end), text))
open("all.txt", "wb").write(source)
open("all.orig", "wb").write(source)
open("expected.srt", "wb").write("".join(expected).encode("utf-8"))
python_decoded = sum(1 for b in singles if single(b) != FFFD)
open("counts", "w").write("%d %d %d %d\n" % (len(defined), len(undefined), len(singles),
                                              python_decoded))
PY
read -r defined undefined singles decoded < counts

failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

"${runner[@]}" "$tool" --utf-8 all.txt >out.log 2>err.log
rc=$?
# Undefined pairs and refused bytes are in the fixture on purpose: a warning, and exit 0.
[ "$rc" -eq 0 ] || fail "exit status $rc"
grep -q 'all.txt: warning: bytes that are not valid Shift-JIS' err.log || fail "no warning"
cmp -s all.srt expected.srt || fail "$(basename "$tool"): differs from Python's decoding: $(cmp all.srt expected.srt 2>&1)"
cmp -s all.txt all.orig || fail "the source was changed"
if [ -n "$other" ]; then
  mv all.srt first.srt
  "$other" --utf-8 all.txt >/dev/null 2>&1
  cmp -s all.srt first.srt || fail "$(basename "$tool") and $(basename "$other") wrote different bytes: $(cmp all.srt first.srt 2>&1)"
  cmp -s all.txt all.orig || fail "the source was changed by the second build"
fi

echo "checked on $(basename "$tool")${other:+ and $(basename "$other")}: $defined double-byte" \
     "characters, $undefined undefined pairs, $singles single bytes ($decoded of them decoded)"
test "$failures" -eq 0
