// The subtitle file's writer: bytes are gathered in one large buffer and written straight
// from it, the stream's own buffer switched off, so that each byte is copied once on its way
// to the file. The small functions live here so that the conversions' loops inline them.
#pragma once

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "convert/byte_runs.h"
#include "convert/entry_headings.h"
#include "convert/source_reader.h"
#include "platform/subtitle_file.h"

// A build for fuzzing makes the buffer small, so that small inputs flush it often and in the
// middle of a line.
#ifdef TORVANE_SMALL_BUFFERS
const size_t kSubtitleBufferBytes = 300;
#else
const size_t kSubtitleBufferBytes = 1024 * 1024;
#endif
static_assert(kSubtitleBufferBytes >= kEntryHeadingMaxBytes, "a heading must fit the buffer");

// Makes the writer use `output` from the next subtitle on; NULL is the default, each full
// buffer written to the stream at once and the one buffer filled again.
void UseSubtitleOutput(const SubtitleOutput* output);

struct SubtitleWriter {
    char* bytes;  // a buffer of kSubtitleBufferBytes
    size_t used;
};

// Readies the one writer for `stream` and returns it. It is static rather than on the stack,
// because a conversion runs inside a window procedure; the program converts one file at a
// time.
SubtitleWriter* StartSubtitleWriter(FILE* stream);

// Writes out what the buffer holds.
void FlushSubtitle(SubtitleWriter* writer);

// Writes out the rest; returns false, errno telling why, if any write failed.
bool FinishSubtitle(SubtitleWriter* writer);

// Room for `length` bytes (at most the buffer's size) after those already held, made by
// writing them out if need be. What is put there counts once `used` is moved past it.
inline char* ReserveSubtitle(SubtitleWriter* writer, size_t length) {
    if (length > kSubtitleBufferBytes - writer->used) {
        FlushSubtitle(writer);
    }
    return writer->bytes + writer->used;
}

// Text of any length: the buffer is filled and flushed as often as it takes.
void PutTextInParts(SubtitleWriter* writer, const char* text, size_t length);

// Text of any length, copied inline where it fits the room left, as a line's text does.
inline void PutText(SubtitleWriter* writer, const char* text, size_t length) {
    if (length <= kSubtitleBufferBytes - writer->used) {
        CopyBytes(writer->bytes + writer->used, text, length);
        writer->used += length;
        return;
    }
    PutTextInParts(writer, text, length);
}

inline void PutLineEnd(SubtitleWriter* writer) {
    char* out = ReserveSubtitle(writer, 2);
    out[0] = '\r';
    out[1] = '\n';
    writer->used += 2;
}

// A read line is written as a C string would be: up to its first NUL, which also drops its
// line end. Every LF written reaches the file as CR LF. A short line, the usual one, is
// copied in one move of fixed size where the bytes after it may be read and written over.
inline void PutReadLine(SubtitleWriter* writer, const SourceLine* line) {
    const bool lineEnd = line->endsWithLf && line->nulAt == line->length;
    if (line->nulAt + 2 <= kShortRunBytes && line->readable >= kShortRunBytes &&
        kSubtitleBufferBytes - writer->used >= kShortRunBytes) {
        char* out = writer->bytes + writer->used;
        CopyShortRun(out, line->text);
        out[line->nulAt] = '\r';
        out[line->nulAt + 1] = '\n';
        writer->used += line->nulAt + (lineEnd ? 2 : 0);
        return;
    }
    PutText(writer, line->text, line->nulAt);
    if (lineEnd) {
        PutLineEnd(writer);
    }
}

// The number line and the time line of the next entry; moves on to the one after. The usual
// heading is copied in one move of fixed size: its text has room for the longest one.
static_assert(kEntryHeadingMaxBytes >= kShortRunBytes, "a heading is copied in a short run");
inline void PutEntryHeading(SubtitleWriter* writer, EntryHeading* heading) {
    char* out = ReserveSubtitle(writer, heading->length);
    if (heading->length <= kShortRunBytes &&
        kSubtitleBufferBytes - writer->used >= kShortRunBytes) {
        CopyShortRun(out, heading->text);
    } else {
        CopyBytes(out, heading->text, heading->length);
    }
    writer->used += heading->length;
    NextEntryHeading(heading);
}

// The heading of the next entry with the timer's times.
inline void PutTimedHeading(SubtitleWriter* writer, TimedHeading* heading) {
    char* out = ReserveSubtitle(writer, kEntryHeadingMaxBytes);
    writer->used += NextTimedHeadingText(heading, out);
}
