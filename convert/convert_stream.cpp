// The conversion over two binary streams. Text-mode reading and writing are done here
// rather than by the C library, so the same bytes come out on every platform.
#include "convert/convert.h"

#include <string.h>

#include "convert/entries.h"
#include "convert/markers.h"
#include "convert/source_lines.h"
#include "convert/source_reader.h"
#include "convert/stream_length.h"
#include "convert/subtitle_writer.h"

// Static rather than on the stack: a conversion runs inside a window procedure, and the
// program has one thread and converts one file at a time.
static SourceReader s_reader;

// The whole file again in groups, over what was written of it one entry per line: from the
// start of both files, and cut where the new writing ends.
static bool WriteGroupsAgain(FILE* source, FILE* subtitle, int intervalSeconds,
                             long long firstEntryNumber) {
    SourceReader* reader = &s_reader;
    const long long reached = StreamPosition(subtitle);
    rewind(source);
    // Nothing may have reached the file yet, as where the first marker comes early.
    if (reached != 0 && fseek(subtitle, 0, SEEK_SET) != 0) {
        return false;
    }
    StartSourceReader(reader, source, 0);
    bool written = WriteEntries(&kSourceLines, reader, true, subtitle, intervalSeconds,
                                firstEntryNumber, NULL, NULL);
    StopSourceReader(reader);
    if (StreamPosition(subtitle) < reached && !EndStreamHere(subtitle)) {
        written = false;
    }
    return written;
}

// Where the subtitle can be written again from its start, one entry per line is taken for
// granted and the source is read once: a marker line, which in a script of groups comes
// among its first lines, has the file written again in groups. A subtitle that cannot (a
// stream that does not seek) waits for a scan of the whole source for a marker line.
bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber) {
    SourceReader* reader = &s_reader;
    const bool rewritable = StreamPosition(subtitle) == 0;
    bool markerMode = false;
    if (!rewritable) {
        StartSourceReader(reader, source, 0);
        markerMode = SourceHasLineStartingWith(reader, kShiftJisMarker, kShiftJisMarkerLength);
        StopSourceReader(reader);
        rewind(source);  // also clears the end-of-file and error indicators
    }
    StartSourceReader(reader, source, 0);
    bool markerFound = false;
    const bool written = WriteEntries(&kSourceLines, reader, markerMode, subtitle, intervalSeconds,
                                      firstEntryNumber, NULL, rewritable ? &markerFound : NULL);
    StopSourceReader(reader);
    if (markerFound) {
        return WriteGroupsAgain(source, subtitle, intervalSeconds, firstEntryNumber);
    }
    return written;
}
