// The conversion over two binary streams. Text-mode reading and writing are done here
// rather than by the C library, so the same bytes come out on every platform.
#include "convert/convert.h"

#include <string.h>

#include "convert/entries.h"
#include "convert/markers.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"

// Static rather than on the stack: a conversion runs inside a window procedure, and the
// program has one thread and converts one file at a time.
static SourceReader s_reader;

// The read lines of the source as they are.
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

bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber) {
    SourceReader* reader = &s_reader;
    StartSourceReader(reader, source, 0);
    const bool markerMode =
        SourceHasLineStartingWith(reader, kShiftJisMarker, kShiftJisMarkerLength);
    StopSourceReader(reader);
    rewind(source);  // also clears the end-of-file and error indicators
    StartSourceReader(reader, source, 0);
    const bool written = WriteEntries(&kSourceLines, reader, markerMode, subtitle, intervalSeconds,
                                      firstEntryNumber);
    StopSourceReader(reader);
    return written;
}
