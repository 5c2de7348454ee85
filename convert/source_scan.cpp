#include "convert/source_scan.h"

#include <string.h>

#include "convert/source_reader.h"
#include "convert/utf8_text.h"

const size_t kShiftJisMarkerLength = sizeof(kShiftJisMarker) - 1;
const size_t kUtf8MarkerLength = sizeof(kUtf8Marker) - 1;
// Bytes kept back at the end of a read, so that a line start near it can be compared with
// the longer marker and a character can be checked whole.
const size_t kLookahead = kUtf8MarkerLength;

static bool Begins(const char* at, size_t available, const char* prefix, size_t length) {
    return available >= length && memcmp(at, prefix, length) == 0;
}

static void CheckLineStart(const char* at, size_t available, SourceScan* scan) {
    if (Begins(at, available, kShiftJisMarker, kShiftJisMarkerLength)) {
        scan->shiftJisMarker = true;
    }
    if (Begins(at, available, kUtf8Marker, kUtf8MarkerLength)) {
        scan->utf8Marker = true;
    }
}

static void CheckFileStart(const char* bytes, size_t available, SourceScan* scan) {
    const unsigned char* start = reinterpret_cast<const unsigned char*>(bytes);
    scan->utf16 = available >= 2 && ((start[0] == 0xFF && start[1] == 0xFE) ||
                                     (start[0] == 0xFE && start[1] == 0xFF));
    scan->byteOrderMark = available >= 3 && memcmp(start, kUtf8ByteOrderMark, 3) == 0;
    CheckLineStart(bytes, available, scan);
    if (scan->byteOrderMark && Begins(bytes + 3, available - 3, kUtf8Marker, kUtf8MarkerLength)) {
        scan->utf8Marker = true;
    }
}

// Checks [*checked, end) for UTF-8, leaving *checked at a character that only the next
// read can complete.
static void CheckUtf8(const char* bytes, size_t* checked, size_t end, bool ended,
                      SourceScan* scan) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    *checked += ValidUtf8Length(text + *checked, end - *checked, &scan->nonAscii);
    if (*checked < end) {
        size_t needed;
        const size_t have = Utf8UnitLength(text + *checked, end - *checked, &needed);
        const bool unfinished = !ended && needed != 0 && have == end - *checked;
        scan->validUtf8 = unfinished;
    }
}

void ScanSource(FILE* source, char* buffer, size_t bufferBytes, SourceScan* scan) {
    memset(scan, 0, sizeof(*scan));
    scan->validUtf8 = true;
    size_t end = 0;          // bytes in the buffer
    size_t checked = 0;      // bytes of the buffer checked for UTF-8
    long long offset = 0;    // the file offset of the buffer's first byte
    long long runStart = 0;  // the file offset just past the last LF
    bool ended = false;
    bool first = true;
    while (!ended) {
        const size_t room = bufferBytes - end;
        size_t got = fread(buffer + end, 1, room, source);
        ended = got < room;  // end of file, or a read error, which counts as one
        const void* eof = memchr(buffer + end, 0x1A, got);
        if (eof != NULL) {
            got = static_cast<const char*>(eof) - (buffer + end);
            ended = true;
        }
        end += got;
        if (first) {
            CheckFileStart(buffer, end, scan);
            if (scan->utf16) {
                return;
            }
            first = false;
        }
        if (scan->validUtf8) {
            CheckUtf8(buffer, &checked, end, ended, scan);
        }
        // LFs whose following bytes are all here; the rest wait for the next read.
        const size_t limit = ended ? end : end - kLookahead;
        for (const char* lf = buffer; lf < buffer + limit; ++lf) {
            lf = static_cast<const char*>(memchr(lf, '\n', buffer + limit - lf));
            if (lf == NULL) {
                break;
            }
            const long long lfOffset = offset + (lf - buffer);
            if (lfOffset - runStart >= static_cast<long long>(kMaxReadLineBytes)) {
                scan->longRun = true;
            }
            runStart = lfOffset + 1;
            CheckLineStart(lf + 1, buffer + end - (lf + 1), scan);
        }
        memmove(buffer, buffer + limit, end - limit);
        offset += limit;
        end -= limit;
        checked = checked > limit ? checked - limit : 0;
    }
    if (offset + static_cast<long long>(end) - runStart >=
        static_cast<long long>(kMaxReadLineBytes)) {
        scan->longRun = true;
    }
}
