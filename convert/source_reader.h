// Reads a source file in read lines, as a C runtime's text mode would hand them to fgets
// with a 10,000-byte buffer: CR LF reads as LF, a 0x1A byte ends the input, and a line
// longer than 9,999 bytes (a CR LF pair counting as one) arrives in pieces of 9,999.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include "convert/byte_runs.h"
#include "platform/file_map.h"

const size_t kMaxReadLineBytes = 9999;
// A stream that cannot be mapped is read a chunk at a time. A build for fuzzing makes the
// chunk tiny, so that small inputs cross read boundaries everywhere.
#ifdef TORVANE_SMALL_BUFFERS
const size_t kSourceChunkBytes = 64;
#else
const size_t kSourceChunkBytes = 256 * 1024;
#endif
// A chunk, after the unfinished line kept from the last one (less than 10,000 bytes).
const size_t kSourceBufferBytes = kSourceChunkBytes + kMaxReadLineBytes + 1;
// A file is mapped this much at a time: few enough pages stay resident that a conversion
// keeps a small, constant memory whatever the file's size. A window begins at most one
// mapping granularity (64 KB on Windows) before an unfinished line, and must hold all of it.
const size_t kSourceWindowBytes = 2 * 1024 * 1024;
static_assert(kSourceWindowBytes > 64 * 1024 + kMaxReadLineBytes + 1,
              "a window must hold a whole read line after its start");

struct SourceReader {
    FILE* stream;
    const char* bytes;       // the bytes at hand: the mapped window, or `buffer`
    size_t begin;            // first byte not yet handed out
    size_t end;              // one past the last byte at hand
    bool ended;              // end of file, a read error or a 0x1A byte: nothing more will come
    bool mapped;             // the file is seen through `map`, else read into `buffer`
    long long windowOffset;  // the file offset of the mapped window
    SourceMap map;
    char buffer[kSourceBufferBytes];
};

// One read line, in the file's own bytes. Only an LF or a CR LF pair can end it, so its
// text holds no line end; a lone CR stays part of the text.
struct SourceLine {
    const char* text;
    size_t length;    // the text, without its line end
    bool endsWithLf;  // whether an LF (or CR LF) ended it; not so for a cut or final line
    size_t nulAt;     // offset of the first NUL in the text, or `length` when there is none
    // Bytes that may be read from `text` on: the text and some after it. A line made by
    // other means than a reader leaves it 0, and is then never read past its length.
    size_t readable = 0;
};

// Starts reading `stream` at `offset`, where the stream stands.
void StartSourceReader(SourceReader* reader, FILE* stream, long long offset);

// Lets go of the mapped window, if any. Every started reader is stopped.
void StopSourceReader(SourceReader* reader);

// The read line at `begin`, however it ends. Returns false when not one byte is left.
bool ReadAnySourceLine(SourceReader* reader, SourceLine* line);

// Hands out the next read line, valid until the next call. Returns false when not one
// byte is left. Inline for the common line, which an LF ends well within reach and which
// holds no NUL.
inline bool ReadSourceLine(SourceReader* reader, SourceLine* line) {
    const char* start = reader->bytes + reader->begin;
    const size_t unread = reader->end - reader->begin;
#ifdef TORVANE_SSE2
    _mm_prefetch(start + 2048, _MM_HINT_T0);
#endif
    const char* limit = start + (unread < kMaxReadLineBytes + 1 ? unread : kMaxReadLineBytes + 1);
    const char* stop = FindLineStop(start, limit);
    if (stop < limit && *stop == '\n') {
        const size_t lfAt = stop - start;
        const size_t textLength = lfAt > 0 && stop[-1] == '\r' ? lfAt - 1 : lfAt;
        if (textLength < kMaxReadLineBytes) {
            line->text = start;
            line->length = textLength;
            line->endsWithLf = true;
            line->nulAt = textLength;
            line->readable = unread;
            reader->begin += lfAt + 1;
            return true;
        }
    }
    return ReadAnySourceLine(reader, line);
}

// Whether any read line of the rest of the source begins with `prefix` (which holds no LF),
// found without splitting the source into lines. Uses up the reader.
bool SourceHasLineStartingWith(SourceReader* reader, const char* prefix, size_t prefixLength);
