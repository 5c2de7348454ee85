// The read lines of a source as they are, for the entry loops of a conversion that keeps the
// text's bytes. Static, and so compiled into each conversion that includes it, where the loop
// inlines them.
#pragma once

#include "convert/entries.h"
#include "convert/file_search.h"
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

// Whether a read line of `source` (a stream at its start) begins with the marker, which puts
// the file in groups; leaves the stream at its start. A file in which the marker's bytes stand
// nowhere, as a quick search of its mapping tells, is not read in lines for it; in a script of
// groups the line scan ends among the first lines.
static bool SourceHasMarkerLine(SourceReader* reader, FILE* source) {
    if (SearchMappedFile(source, kShiftJisMarker, kShiftJisMarkerLength) == kFileLacksBytes) {
        return false;
    }
    StartSourceReader(reader, source, 0);
    const bool found = SourceHasLineStartingWith(reader, kShiftJisMarker, kShiftJisMarkerLength);
    StopSourceReader(reader);
    rewind(source);  // also clears the end-of-file and error indicators
    return found;
}
