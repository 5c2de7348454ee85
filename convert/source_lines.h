// The read lines of a source as they are, for the entry loops of a conversion that keeps the
// text's bytes. Static, and so compiled into each conversion that includes it, where the loop
// inlines them.
#pragma once

#include "convert/entries.h"
#include "convert/markers.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"

static bool ReadLine(void* reader, SourceLine* line) {
    return ReadSourceLine(static_cast<SourceReader*>(reader), line);
}

static bool IsMarkerLine(const void* /*reader*/, const SourceLine* line) {
    return BeginsWith(line->text, line->length, kShiftJisMarker, kShiftJisMarkerLength);
}

static void PutLine(void* /*reader*/, SubtitleWriter* writer, const SourceLine* line) {
    PutReadLine(writer, line);
}

static const EntryLines kSourceLines = {ReadLine, IsMarkerLine, PutLine};
