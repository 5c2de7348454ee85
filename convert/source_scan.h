// The first pass of a conversion to UTF-8: what a source's bytes, up to a 0x1A byte, say
// about their encoding and their marker lines, found in one read in constant memory.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include "convert/markers.h"
#include "convert/utf8_text.h"

struct SourceScan {
    bool utf16;           // begins with FF FE or FE FF; the scan stops there
    bool byteOrderMark;   // begins with the UTF-8 byte-order mark
    bool validUtf8;       // every byte is part of a well-formed UTF-8 character
    bool nonAscii;        // some character is beyond ASCII (known while validUtf8 holds)
    bool shiftJisMarker;  // the Shift-JIS marker begins the file or follows an LF
    bool utf8Marker;      // the UTF-8 marker does, or follows the byte-order mark
    bool longRun;         // some run between LFs is long enough to be cut into pieces
};

// Reads the rest of `source` through `buffer` (at least 16 bytes; its contents are lost). It
// stops early once a source known to be Shift-JIS (from `from`, or by a byte that is no
// UTF-8) is known to hold a marker line: nothing more is needed then.
void ScanSource(FILE* source, SourceEncoding from, char* buffer, size_t bufferBytes,
                SourceScan* scan);
