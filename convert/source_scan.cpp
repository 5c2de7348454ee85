#include "convert/source_scan.h"

#include <string.h>

#include "convert/source_reader.h"
#include "shared/utf8_unit.h"

// Bytes kept back at the end of a read, so that a line start near it can be compared with
// the longer marker and a character can be checked whole.
const size_t kLookahead = kUtf8MarkerLength;

static void CheckLineStart(const char* at, size_t available, SourceScan* scan) {
    if (BeginsWith(at, available, kShiftJisMarker, kShiftJisMarkerLength)) {
        scan->shiftJisMarker = true;
    }
    if (BeginsWith(at, available, kUtf8Marker, kUtf8MarkerLength)) {
        scan->utf8Marker = true;
    }
}

static void CheckFileStart(const char* bytes, size_t available, SourceScan* scan) {
    const unsigned char* start = reinterpret_cast<const unsigned char*>(bytes);
    scan->utf16 = available >= 2 && ((start[0] == 0xFF && start[1] == 0xFE) ||
                                     (start[0] == 0xFE && start[1] == 0xFF));
    scan->byteOrderMark = available >= 3 && memcmp(start, kUtf8ByteOrderMark, 3) == 0;
    if (scan->byteOrderMark &&
        BeginsWith(bytes + 3, available - 3, kUtf8Marker, kUtf8MarkerLength)) {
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
        unsigned long codePoint;
        size_t needed;
        const size_t have = DecodeUtf8Unit(text + *checked, end - *checked, &codePoint, &needed);
        const bool unfinished = !ended && needed != 0 && have == end - *checked;
        scan->validUtf8 = unfinished;
    }
}

// Marker lines among [0, limit): a marker begins with '<', which is rare in a script, and
// counts where the byte before it is an LF; `lfBefore` tells whether the first byte follows
// one (or begins the file).
static void FindMarkers(const char* buffer, size_t limit, size_t end, bool lfBefore,
                        SourceScan* scan) {
    for (const char* at = buffer; at < buffer + limit; ++at) {
        at = static_cast<const char*>(memchr(at, '<', buffer + limit - at));
        if (at == NULL) {
            return;
        }
        if (at > buffer ? at[-1] == '\n' : lfBefore) {
            CheckLineStart(at, buffer + end - at, scan);
        }
    }
}

// The last LF in [from, to), or NULL.
static const char* FindLastLf(const char* from, const char* to) {
    while (to > from) {
        if (*--to == '\n') {
            return to;
        }
    }
    return NULL;
}

// Whether a run without an LF reaches kMaxReadLineBytes within [0, limit), whose first byte
// is at file offset `offset`; *runStart is the offset just past the last LF before it. Only
// the last LF before each deadline is looked for, so most bytes are never looked at.
static void FindLongRun(const char* buffer, size_t limit, long long offset, long long* runStart,
                        SourceScan* scan) {
    const long long maxRun = static_cast<long long>(kMaxReadLineBytes);
    long long at = offset;
    while (!scan->longRun && at < offset + static_cast<long long>(limit)) {
        const long long deadline = *runStart + maxRun;
        if (at >= deadline) {
            scan->longRun = true;
            break;
        }
        const long long stop = deadline < offset + static_cast<long long>(limit)
                                   ? deadline
                                   : offset + static_cast<long long>(limit);
        const char* lf = FindLastLf(buffer + (at - offset), buffer + (stop - offset));
        if (lf != NULL) {
            *runStart = offset + (lf - buffer) + 1;
        }
        at = stop;
    }
}

// Whether the rest of the source can change nothing that matters: a Shift-JIS source with a
// marker line. A UTF-8 source is read to its end, to know that all of it is well-formed.
static bool ScanIsDone(SourceEncoding from, const SourceScan* scan) {
    const bool shiftJis = from == kEncodingShiftJis ||
                          (from == kEncodingUnknown && !scan->byteOrderMark && !scan->validUtf8);
    return shiftJis && scan->shiftJisMarker;
}

void ScanSource(FILE* source, SourceEncoding from, char* buffer, size_t bufferBytes,
                SourceScan* scan) {
    memset(scan, 0, sizeof(*scan));
    scan->validUtf8 = true;
    size_t end = 0;          // bytes in the buffer
    size_t checked = 0;      // bytes of the buffer checked for UTF-8
    long long offset = 0;    // the file offset of the buffer's first byte
    long long runStart = 0;  // the file offset just past the last LF
    bool lfBefore = true;    // whether the buffer's first byte begins a line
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
        // Line starts whose following bytes are all here; the rest wait for the next read.
        const size_t limit = ended ? end : end - kLookahead;
        FindMarkers(buffer, limit, end, lfBefore, scan);
        FindLongRun(buffer, limit, offset, &runStart, scan);
        if (ScanIsDone(from, scan)) {
            return;
        }
        lfBefore = limit > 0 ? buffer[limit - 1] == '\n' : lfBefore;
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
