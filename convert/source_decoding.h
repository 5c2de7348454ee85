// How a source's text is read as characters: in UTF-8 or in code page 932, decided from its
// bytes unless given; where its text starts; whether marker lines group it; and the first
// bytes that could not be decoded. A conversion to UTF-8 writes the text so decoded; a
// conversion that keeps the text's bytes decodes it only for a timer to weigh.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include "convert/convert_outcome.h"
#include "convert/cp932_table.h"
#include "convert/source_reader.h"
#include "convert/utf8_text.h"

struct SourceDecoding {
    SourceEncoding from;  // set by the caller: kEncodingUnknown to decide from the bytes

    // Found before the subtitle file is created.
    SourceEncoding encoding;  // the encoding the text is read in
    long long textStart;      // 3 past a UTF-8 byte-order mark, which is not text; else 0
    bool markerMode;          // whether marker lines group the file
    bool wellFormed;          // UTF-8 known to be valid throughout, so copied as it is
    const Cp932Table* table;  // for a Shift-JIS source

    // Found by a conversion to UTF-8: whether any unit became U+FFFD, and the file offset of
    // the first byte of the first one.
    bool replaced;
    long long firstReplacedOffset;
};

// Decides from one read of `source` (a stream at its start, rewound after) through `buffer`
// how its text is read, and whether a marker line in that encoding begins a line: kConverted,
// or kSourceIsUtf16 or kShiftJisUnavailable. *longRun tells that some run between LFs is long
// enough to be cut into pieces, where only the real reader knows where the pieces begin.
ConvertOutcome ChooseDecoding(FILE* source, char* buffer, size_t bufferBytes,
                              SourceDecoding* decoding, bool* longRun);

// A decoded read line: up to three bytes for each source byte, and the decoder's slack.
const size_t kMaxDecodedLineBytes =
    kMaxReadLineBytes * kMaxUtf8BytesPerSourceByte + kDecodeSlackBytes;

// Decodes a read line's text (up to its first NUL) as `decoding` reads the source, into `out`
// (kMaxDecodedLineBytes); returns the length.
size_t DecodeReadLine(const SourceDecoding* decoding, const SourceLine* line, unsigned char* out);
