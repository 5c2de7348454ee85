// Choosing how a source's text is decoded, from a scan of its bytes, and decoding a read line.
#include "convert/source_decoding.h"

#include "convert/source_scan.h"

// A given encoding wins; otherwise a byte-order mark, or valid UTF-8 holding non-ASCII bytes,
// picks UTF-8, and anything else, pure ASCII included, Shift-JIS.
static SourceEncoding DecideEncoding(SourceEncoding from, const SourceScan* scan) {
    if (from != kEncodingUnknown) {
        return from;
    }
    return scan->byteOrderMark || (scan->validUtf8 && scan->nonAscii) ? kEncodingUtf8
                                                                      : kEncodingShiftJis;
}

ConvertOutcome ChooseDecoding(FILE* source, char* buffer, size_t bufferBytes,
                              SourceDecoding* decoding, bool* longRun) {
    SourceScan scan;
    ScanSource(source, decoding->from, buffer, bufferBytes, &scan);
    // Rewound so the passes read from the start.
    rewind(source);  // also clears the end-of-file and error indicators
    *longRun = scan.longRun;
    // *longRun is set even for UTF-16, which returns before any decoding field is filled.
    if (scan.utf16) {
        return kSourceIsUtf16;
    }
    const SourceEncoding encoding = DecideEncoding(decoding->from, &scan);
    const bool utf8 = encoding == kEncodingUtf8;
    decoding->encoding = encoding;
    // Only a UTF-8 source skips its 3-byte byte-order mark.
    decoding->textStart = utf8 && scan.byteOrderMark ? 3 : 0;
    // The marker is looked for in the chosen encoding's bytes.
    decoding->markerMode = utf8 ? scan.utf8Marker : scan.shiftJisMarker;
    decoding->wellFormed = utf8 && scan.validUtf8;
    decoding->table = NULL;
    decoding->replaced = false;
    decoding->firstReplacedOffset = 0;
    // Only Shift-JIS needs the code page 932 table; when it cannot be loaded the outcome is
    // kShiftJisUnavailable.
    if (!utf8) {
        decoding->table = LoadCp932Table();
        if (decoding->table == NULL) {
            return kShiftJisUnavailable;
        }
    }
    return kConverted;
}

size_t DecodeReadLine(const SourceDecoding* decoding, const SourceLine* line, unsigned char* out) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line->text);
    size_t firstBad;
    if (decoding->encoding == kEncodingUtf8) {
        // Only the bytes before the line's first NUL are decoded, so anything after it is dropped.
        return RepairUtf8(bytes, line->nulAt, out, &firstBad);
    }
    return DecodeCp932(decoding->table, bytes, line->nulAt, out, &firstBad);
}
