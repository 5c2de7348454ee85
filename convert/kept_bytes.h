// The read lines of a source as they are, for the passes of a conversion that keeps the
// text's bytes, as a drop does: their one static reader, and the line functions, static so
// that each pass's entry loop inlines them.
#pragma once

#include <stdio.h>

#include "convert/entry_loop.h"
#include "convert/markers.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"

// The reader of every pass that keeps the bytes. Static rather than on the stack: a
// conversion runs inside a window procedure, and the program has one thread and converts one
// file at a time.
SourceReader* KeptBytesReader();

// Whether a read line of `source` (a stream at its start) begins with the marker in
// Shift-JIS, which puts the file in groups; leaves the stream at its start.
bool SourceHasMarkerLine(FILE* source);

static bool ReadLine(void* reader, SourceLine* line) {
    return ReadSourceLine(static_cast<SourceReader*>(reader), line);
}

static bool IsMarkerLine(const void* /*reader*/, const SourceLine* line) {
    return BeginsWith(line->text, line->length, kShiftJisMarker, kShiftJisMarkerLength);
}

static void PutLine(void* /*reader*/, SubtitleWriter* writer, const SourceLine* line) {
    PutReadLine(writer, line);
}

static const EntryLines kKeptBytesLines = {ReadLine, IsMarkerLine, PutLine};
