// The marker that closes a group of lines, "<<改行", as it begins a read line in each
// encoding a script may be read in; and the UTF-8 byte-order mark, which is not text.
#pragma once

#include <stddef.h>
#include <string.h>

// "<<改行" in Shift-JIS.
const char kShiftJisMarker[] = "\x3c\x3c\x89\xfc\x8d\x73";
const size_t kShiftJisMarkerLength = sizeof(kShiftJisMarker) - 1;
// "<<改行" in UTF-8.
const char kUtf8Marker[] = "\x3c\x3c\xe6\x94\xb9\xe8\xa1\x8c";
const size_t kUtf8MarkerLength = sizeof(kUtf8Marker) - 1;

const unsigned char kUtf8ByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Whether the length bytes at text begin with prefix. Inlined with a marker's known length,
// the comparison is a few loads.
inline bool BeginsWith(const char* text, size_t length, const char* prefix, size_t prefixLength) {
    return length >= prefixLength && memcmp(text, prefix, prefixLength) == 0;
}
