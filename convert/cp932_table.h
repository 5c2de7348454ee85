// Code page 932 (Windows' Shift-JIS) as a lookup table from its bytes to UTF-8, filled once
// from the system's own converter so that decoding a file takes no call per character.
#pragma once

#include <stddef.h>

// One decoded character: its UTF-8 bytes (CP932 reaches no further than U+FFFF, so three
// at most), or a length of 0 for a sequence the code page does not define.
struct Cp932Char {
    unsigned char utf8[3];
    unsigned char length;
};

const int kCp932LeadCount = 60;        // 0x81-0x9F and 0xE0-0xFC
const unsigned char kNotALead = 0xFF;  // in leadRow: the byte begins no pair
const unsigned long kNoCodePoint = 0xFFFFFFFFUL;

struct Cp932Table {
    Cp932Char singles[256];
    unsigned char leadRow[256];             // the row of `pairs` for a lead byte, or kNotALead
    Cp932Char pairs[kCp932LeadCount][256];  // by lead row and trail byte
};

// Asks the system for the one character that `length` bytes of code page 932 spell, and
// returns its code point, or kNoCodePoint when they do not spell exactly one.
typedef unsigned long (*Cp932Decoder)(const unsigned char* bytes, size_t length, void* context);

// Fills the table by asking `decode` about every single byte and every lead and trail pair.
// The single bytes 0x80, 0xA0 and 0xFD-0xFF stay undefined whatever the system says, as do
// lead bytes alone, so that every system gives the same table. Returns false when the system
// does not read the ASCII bytes as themselves, which the converter relies on.
bool FillCp932Table(Cp932Table* table, Cp932Decoder decode, void* context);

// The table of this system, filled on first use (one per platform, in cli/); NULL when the
// system has no converter for code page 932.
const Cp932Table* LoadCp932Table();
