#!/usr/bin/python3
# Writes fuzz/cp932_reference.txt, code page 932 as Python's cp932 codec reads it, for the
# model of fuzz_utf8: a decoder that shares nothing with the converter's own table.
#   fuzz/make_cp932_reference.py > fuzz/cp932_reference.txt
# Each line: the bytes of one character (2 or 4 hex digits), a space, its code point (hex).
# Left out, as the converter leaves them out: the single bytes 0x80, 0xA0 and 0xFD-0xFF,
# which Python decodes (to U+0080 and to private use) but Windows' converter refuses.
import sys

REFUSED_SINGLES = {0x80, 0xA0, 0xFD, 0xFE, 0xFF}


def decode(raw):
    try:
        text = raw.decode("cp932")
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


out = sys.stdout
out.write("# code page 932 from Python's cp932 codec (fuzz/make_cp932_reference.py); without\n"
          "# the single bytes 80, A0 and FD-FF, which Windows refuses\n")
singles = pairs = 0
for byte in range(256):
    char = decode(bytes([byte]))
    if char is not None and byte not in REFUSED_SINGLES:
        out.write("%02X %04X\n" % (byte, ord(char)))
        singles += 1
for lead in range(0x80, 0x100):
    if decode(bytes([lead])) is not None:
        continue  # a character on its own: never the first of a pair
    for trail in range(256):
        char = decode(bytes([lead, trail]))
        if char is not None:
            out.write("%02X%02X %04X\n" % (lead, trail, ord(char)))
            pairs += 1
sys.stderr.write("%d single bytes, %d pairs\n" % (singles, pairs))
