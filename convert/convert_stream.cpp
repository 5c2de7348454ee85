// The conversion over two binary streams. Text-mode reading and writing are done here
// rather than by the C library, so the same bytes come out on every platform.
#include "convert/convert.h"

#include <string.h>

#include "convert/entry_format.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"

// "<<改行" in Shift-JIS: a read line that begins with these bytes closes a group.
static const char kMarker[] = "\x3c\x3c\x89\xfc\x8d\x73";
static const size_t kMarkerLength = sizeof(kMarker) - 1;

// Static rather than on the stack: a conversion runs inside a window procedure, and the
// program has one thread and converts one file at a time.
static SourceReader s_reader;

static bool IsMarkerLine(const SourceLine* line) {
    return line->length >= kMarkerLength && memcmp(line->text, kMarker, kMarkerLength) == 0;
}

bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber) {
    SourceReader* reader = &s_reader;
    StartSourceReader(reader, source);
    const bool markerMode = SourceHasLineStartingWith(reader, kMarker, kMarkerLength);
    rewind(source);  // also clears the end-of-file and error indicators
    StartSourceReader(reader, source);

    SubtitleWriter* writer = StartSubtitleWriter(subtitle);
    EntryHeading heading;
    StartEntryHeading(&heading, firstEntryNumber, intervalSeconds);

    SourceLine line;
    bool haveLine = ReadSourceLine(reader, &line);
    while (haveLine) {
        PutEntryHeading(writer, &heading);
        // The first line of an entry is never tested, so a marker line there is text.
        PutReadLine(writer, &line);
        if (!markerMode) {
            PutLineEnd(writer);
            haveLine = ReadSourceLine(reader, &line);
            continue;
        }
        for (;;) {
            haveLine = ReadSourceLine(reader, &line);
            if (!haveLine) {
                break;
            }
            if (IsMarkerLine(&line)) {
                PutLineEnd(writer);
                haveLine = ReadSourceLine(reader, &line);
                break;
            }
            PutReadLine(writer, &line);
        }
    }
    return FinishSubtitle(writer);
}
