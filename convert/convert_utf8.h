// Conversion to a UTF-8 subtitle file: the entries, numbers, times and line ends of a drop,
// with the text read in the source's own encoding (UTF-8 or code page 932) and written in
// UTF-8 without a byte-order mark.
#pragma once

#include <stdio.h>

#include "convert/convert.h"
#include "convert/cp932_table.h"
#include "convert/utf8_text.h"

struct Utf8Conversion {
    SourceEncoding from;  // set by the caller: kEncodingUnknown to decide from the bytes

    // Found by PrepareUtf8Conversion.
    SourceEncoding encoding;  // the encoding the text is read in
    long long textStart;      // 3 past a UTF-8 byte-order mark, which is not text; else 0
    bool markerMode;          // whether marker lines (in the source's encoding) group lines
    bool wellFormed;          // UTF-8 known to be valid throughout, so copied as it is
    const Cp932Table* table;  // for a Shift-JIS source

    // Found by WriteUtf8Subtitle: whether any unit became U+FFFD, and the file offset of
    // the first byte of the first one.
    bool replaced;
    long long firstReplacedOffset;
};

// Converts one file as ConvertFile does, into UTF-8. A UTF-16 source, or a Shift-JIS one on
// a system that cannot decode it, is refused before the subtitle file is created.
ConvertOutcome ConvertFileToUtf8(const char* sourcePath, const char* subtitlePath,
                                 int intervalSeconds, Utf8Conversion* conversion);

// The two passes over a source stream positioned at its start. The first decides the
// encoding and whether marker lines group the file, in constant memory; it returns
// kConverted when the conversion can go on, or kSourceIsUtf16 or kShiftJisUnavailable.
ConvertOutcome PrepareUtf8Conversion(FILE* source, Utf8Conversion* conversion);
// The second writes the subtitle; returns false if a write failed.
bool WriteUtf8Subtitle(FILE* source, FILE* subtitle, int intervalSeconds,
                       Utf8Conversion* conversion);
