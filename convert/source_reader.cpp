#include "convert/source_reader.h"

#include <string.h>

static const size_t kNoNul = static_cast<size_t>(-1);

void StartSourceReader(SourceReader* reader, FILE* stream, long long offset) {
    reader->stream = stream;
    reader->bytes = reader->buffer;
    reader->begin = 0;
    reader->end = 0;
    reader->ended = false;
    reader->mapped = OpenSourceMap(&reader->map, stream) && offset < reader->map.fileBytes;
    reader->windowOffset = offset;
}

void StopSourceReader(SourceReader* reader) {
    CloseSourceMap(&reader->map);
    reader->mapped = false;
    reader->bytes = reader->buffer;
    reader->begin = 0;
    reader->end = 0;
    reader->ended = true;
}

// Maps the window that holds the unread bytes and as many after them as it can. A window the
// system refuses counts as a read error: the input ends there.
static void MapNextWindow(SourceReader* reader) {
    SourceMap* map = &reader->map;
    const long long at = reader->windowOffset + static_cast<long long>(reader->begin);
    const long long offset = at - at % static_cast<long long>(map->granularity);
    const long long left = map->fileBytes - offset;
    const size_t wanted = left < static_cast<long long>(kSourceWindowBytes)
                              ? static_cast<size_t>(left)
                              : kSourceWindowBytes;
    const char* window = MapSourceWindow(map, offset, wanted);
    if (window == NULL) {
        StopSourceReader(reader);
        return;
    }
    reader->bytes = window;
    reader->begin = static_cast<size_t>(at - offset);
    reader->end = map->viewBytes;
    reader->windowOffset = offset;
    reader->ended =
        map->viewBytes < wanted || offset + static_cast<long long>(wanted) >= map->fileBytes;
}

// Keeps the unread bytes at the buffer's start, then appends one more chunk of the file.
static void ReadNextChunk(SourceReader* reader) {
    const size_t unread = reader->end - reader->begin;
    // While a long line waits for its end, its bytes already start the buffer.
    if (reader->begin > 0) {
        memmove(reader->buffer, reader->buffer + reader->begin, unread);
        reader->begin = 0;
        reader->end = unread;
    }
    // Less than a read line is ever kept, so a whole chunk always fits after it.
    const size_t got = fread(reader->buffer + unread, 1, kSourceChunkBytes, reader->stream);
    if (got < kSourceChunkBytes) {
        reader->ended = true;  // end of file, or a read error, which counts as one
    }
    reader->end += got;
}

// More bytes after those at hand, the unread ones kept.
static void MoreSource(SourceReader* reader) {
    if (reader->mapped) {
        MapNextWindow(reader);
    } else {
        ReadNextChunk(reader);
    }
}

// A 0x1A byte at `at` ends the input: what follows it is never read.
static void EndInputAt(SourceReader* reader, const char* at) {
    reader->end = at - reader->bytes;
    reader->ended = true;
}

// Decides where the line at `begin` ends, or returns false when more must be read first.
// Only a pair at the very end of a line can be a CR LF, since any LF ends the line; so up
// to 10,000 bytes of the file can make 9,999 read bytes.
static bool FindLineEnd(SourceReader* reader, size_t* taken, SourceLine* line) {
    const char* start = reader->bytes + reader->begin;
    const size_t reach = reader->end - reader->begin;
    const char* limit = start + (reach < kMaxReadLineBytes + 1 ? reach : kMaxReadLineBytes + 1);
    const char* lf = NULL;
    size_t nulAt = kNoNul;
    for (const char* at = start; (at = FindLineStop(at, limit)) < limit; ++at) {
        if (*at == '\n') {
            lf = at;
            break;
        }
        if (*at == kEndOfText) {
            EndInputAt(reader, at);
            break;
        }
        if (nulAt == kNoNul) {
            nulAt = at - start;
        }
    }
    const size_t unread = reader->end - reader->begin;
    if (lf != NULL) {
        const size_t lfAt = lf - start;
        const bool crLf = lfAt > 0 && lf[-1] == '\r';
        const size_t textLength = crLf ? lfAt - 1 : lfAt;
        if (textLength < kMaxReadLineBytes) {
            line->length = textLength;
            line->endsWithLf = true;
            line->nulAt = nulAt < textLength ? nulAt : textLength;
            *taken = lfAt + 1;
            return true;
        }
    } else if (unread <= kMaxReadLineBytes && !reader->ended) {
        return false;
    }
    // A line cut at 9,999 bytes, or the last one of the file: it holds no CR LF pair.
    line->length = unread < kMaxReadLineBytes ? unread : kMaxReadLineBytes;
    line->endsWithLf = false;
    line->nulAt = nulAt < line->length ? nulAt : line->length;
    *taken = line->length;
    return true;
}

bool ReadAnySourceLine(SourceReader* reader, SourceLine* line) {
    size_t taken;
    while (!FindLineEnd(reader, &taken, line)) {
        MoreSource(reader);
    }
    if (taken == 0) {
        return false;
    }
    line->text = reader->bytes + reader->begin;
    line->readable = reader->end - reader->begin;
    reader->begin += taken;
    return true;
}

// Where a run of bytes without an LF is longer than a read line, reads start every 9,999
// bytes within it; `sinceLf` is how far into its run a position lies.
static bool StartsReadLine(size_t sinceLf) {
    return sinceLf % kMaxReadLineBytes == 0;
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

bool SourceHasLineStartingWith(SourceReader* reader, const char* prefix, size_t prefixLength) {
    size_t sinceLf = 0;  // bytes of the current run that lie before `begin`
    for (;;) {
        if (reader->end - reader->begin < prefixLength) {
            if (reader->ended) {
                return false;
            }
            MoreSource(reader);
            continue;
        }
        // Positions whose whole prefix is at hand; the rest waits for more. The prefix holds
        // no 0x1A, so one found up to there is the end of the input before any match after.
        const char* base = reader->bytes + reader->begin;
        const char* limit = reader->bytes + reader->end - (prefixLength - 1);
        const char* lfCursor = base;  // the runs before it are known
        const char* lastLf = NULL;
        for (const char* at = base; (at = FindEither(at, limit, prefix[0], kEndOfText)) < limit;
             ++at) {
            if (*at == kEndOfText) {
                EndInputAt(reader, at);
                return false;
            }
            if (memcmp(at, prefix, prefixLength) != 0) {
                continue;
            }
            const char* lf = FindLastLf(lfCursor, at);
            if (lf != NULL) {
                lastLf = lf;
            }
            lfCursor = at;
            const size_t intoRun = lastLf != NULL ? at - (lastLf + 1) : sinceLf + (at - base);
            if (StartsReadLine(intoRun)) {
                return true;
            }
        }
        const char* lf = FindLastLf(lfCursor, limit);
        if (lf != NULL) {
            lastLf = lf;
        }
        sinceLf = lastLf != NULL ? limit - (lastLf + 1) : sinceLf + (limit - base);
        reader->begin = limit - reader->bytes;
        if (reader->ended) {
            return false;
        }
        MoreSource(reader);
    }
}
