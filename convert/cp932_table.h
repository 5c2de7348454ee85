// Code page 932 (Windows' Shift-JIS) as a lookup table from its bytes to UTF-8, filled once
// from the system's own converter so that decoding a file takes no call per character.
#pragma once

#include <stddef.h>
#include <string.h>

#include "platform/system_cp932.h"

// What one unit of the source becomes: its UTF-8 bytes (code page 932 reaches no further
// than U+FFFF, so three at most; U+FFFD for a unit the code page does not define) and how
// it was read.
struct Cp932Unit {
    unsigned char utf8[3];
    unsigned char form;  // the UTF-8 length, and the flags below
};
const unsigned char kUnitLengthMask = 0x03;
const unsigned char kUnitTwoBytes = 0x04;   // reads two bytes; else one
const unsigned char kUnitUndefined = 0x08;  // written as U+FFFD

struct Cp932Table {
    Cp932Unit single[256];  // a byte read alone, the last of a text
    // A byte read with the byte after it: the character pair they make; two ASCII bytes,
    // which are taken together to save a turn; else the first byte alone. One lookup per
    // unit, whatever the bytes, indexed by the two bytes read as one 16-bit number in the
    // machine's own byte order (Cp932PairIndex).
    Cp932Unit pair[65536];
};

// The index in Cp932Table::pair of the two bytes at `bytes`.
inline unsigned int Cp932PairIndex(const unsigned char* bytes) {
    unsigned short both;
    memcpy(&both, bytes, sizeof(both));
    return both;
}

// Asks the system for the one character that `length` bytes of code page 932 spell, and
// returns its code point, or kNoCodePoint when they do not spell exactly one.
typedef unsigned long (*Cp932Decoder)(const unsigned char* bytes, size_t length, void* context);

// Fills the table by asking `decode` about every single byte and every lead and trail pair.
// The single bytes 0x80, 0xA0 and 0xFD-0xFF stay undefined whatever the system says, as do
// lead bytes alone, so that every system gives the same table. Returns false when the system
// does not read the ASCII bytes as themselves, which the converter relies on.
bool FillCp932Table(Cp932Table* table, Cp932Decoder decode, void* context);

// The table of this system, filled from its own converter on first use; NULL when the system
// has no converter for code page 932.
const Cp932Table* LoadCp932Table();
