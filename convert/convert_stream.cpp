// The conversion over two binary streams. Text-mode reading and writing are done here
// rather than by the C library, so the same bytes come out on every platform.
#include "convert/convert.h"

#include <string.h>

#include "convert/entries.h"
#include "convert/file_search.h"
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

// A file in which the marker's bytes stand nowhere, as a quick search of its mapping tells,
// is read once, one entry per line. One in which they do is scanned for a marker line first:
// in a script of groups one comes among its first lines. A stream that cannot be mapped is
// taken to be one entry per line where the subtitle can be written again from its start: a
// marker line then has the file written again in groups. Otherwise it waits for the scan.
bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber) {
    SourceReader* reader = &s_reader;
    const FileSearch search = SearchMappedFile(source, kShiftJisMarker, kShiftJisMarkerLength);
    const bool rewritable = search == kFileNotSearched && StreamPosition(subtitle) == 0;
    bool markerMode = false;
    if (search != kFileLacksBytes && !rewritable) {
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
