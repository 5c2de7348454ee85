// The conversion over two binary streams. Text-mode reading and writing are done here
// rather than by the C library, so the same bytes come out on every platform.
#include "convert/convert.h"

#include <string.h>

#include "convert/entries.h"
#include "convert/markers.h"
#include "convert/source_lines.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"

// Static rather than on the stack: a conversion runs inside a window procedure, and the
// program has one thread and converts one file at a time.
static SourceReader s_reader;

bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber) {
    SourceReader* reader = &s_reader;
    const bool markerMode = SourceHasMarkerLine(reader, source);
    StartSourceReader(reader, source, 0);
    const bool written = WriteEntries(&kSourceLines, reader, markerMode, subtitle, intervalSeconds,
                                      firstEntryNumber, NULL);
    StopSourceReader(reader);
    return written;
}
