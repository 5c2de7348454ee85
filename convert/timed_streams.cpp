// The two passes of a timed conversion that keeps the text's bytes: the read lines, marker
// and entries of ConvertStreams, apart from it so that the window program holds none of this.
#include <stdio.h>

#include "convert/entry_text_loop.h"
#include "convert/markers.h"
#include "convert/source_lines.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"
#include "convert/timed_conversion.h"

static SourceReader s_reader;

// Whether the source is read in groups; leaves the reader at the source's start.
static bool StartReadLines(SourceReader* reader, FILE* source) {
    const bool markerMode = SourceHasMarkerLine(reader, source);
    StartSourceReader(reader, source, 0);
    return markerMode;
}

bool WriteTimedSubtitle(FILE* source, FILE* subtitle, const EntryTiming* timing) {
    SourceReader* reader = &s_reader;
    const bool markerMode = StartReadLines(reader, source);
    const bool written = WriteEntries(&kSourceLines, reader, markerMode, subtitle, 1, 1, timing);
    StopSourceReader(reader);
    return written;
}

void ReadPlainEntryTexts(FILE* source, const Utf8Conversion* decoding, const EntryTextSink* sink) {
    SourceReader* reader = &s_reader;
    const bool markerMode = StartReadLines(reader, source);
    ReadEntryTexts(&kSourceLines, reader, markerMode, decoding, sink);
    StopSourceReader(reader);
    rewind(source);
}
