// Text in UTF-8 from a source in UTF-8 or in code page 932: validation, decoding with U+FFFD
// in place of what cannot be decoded, and where a cut may fall between characters.
//
// A unit is what decodes as one: a well-formed UTF-8 sequence or a maximal ill-formed
// subpart of one (each of which becomes one U+FFFD); in code page 932 a defined pair or a
// single byte (a lead byte whose pair is not defined is a unit of its own).
#pragma once

#include <stddef.h>

#include "convert/cp932_table.h"

enum SourceEncoding {
    kEncodingUnknown,  // decided per file
    kEncodingShiftJis,
    kEncodingUtf8,
};

// U+FFFD in UTF-8, written for every unit that cannot be decoded.
const unsigned char kReplacementCharacter[3] = {0xEF, 0xBF, 0xBD};
// The most bytes that decoding one source byte can write, and how far past its end a
// decoded text may be scribbled on: room the decoder's whole-word stores need.
const size_t kMaxUtf8BytesPerSourceByte = 3;
const size_t kDecodeSlackBytes = 4;

// The length of the longest prefix made of whole well-formed UTF-8 characters; *nonAscii is
// set when the prefix holds a character beyond ASCII.
size_t ValidUtf8Length(const unsigned char* bytes, size_t length, bool* nonAscii);

// Decodes `length` bytes into `out` (room for kMaxUtf8BytesPerSourceByte per byte, plus
// kDecodeSlackBytes),
// returning the bytes written; *firstBad is the offset of the first unit that could not be
// decoded, or `length` when there was none. UTF-8 is copied with its ill-formed subparts
// replaced; code page 932 is decoded by the table.
size_t RepairUtf8(const unsigned char* text, size_t length, unsigned char* out, size_t* firstBad);
size_t DecodeCp932(const Cp932Table* table, const unsigned char* text, size_t length,
                   unsigned char* out, size_t* firstBad);

// Where `length` bytes of text, followed in the source by the byte `next`, may end without
// splitting a unit: `length`, or the start of the unit that `next` would continue.
size_t Utf8CutLength(const unsigned char* text, size_t length, unsigned char next);
size_t Cp932CutLength(const Cp932Table* table, const unsigned char* text, size_t length,
                      unsigned char next);
