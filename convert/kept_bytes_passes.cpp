// The passes of a conversion that keeps the text's bytes, as a drop does. Text-mode reading
// and writing are done here rather than by the C library, so the same bytes come out on
// every platform.
#include "convert/kept_bytes.h"

#include "convert/convert.h"
#include "convert/file_search.h"
#include "convert/text_passes.h"

static SourceReader s_reader;

SourceReader* KeptBytesReader() {
    return &s_reader;
}

// A file in which the marker's bytes stand nowhere, as a quick search of its mapping tells, is
// not read in lines for it; in a script of groups the line scan ends among the first lines.
bool SourceHasMarkerLine(FILE* source) {
    if (SearchMappedFile(source, kShiftJisMarker, kShiftJisMarkerLength) == kFileLacksBytes) {
        return false;
    }
    StartSourceReader(&s_reader, source, 0);
    const bool found = SourceHasLineStartingWith(&s_reader, kShiftJisMarker, kShiftJisMarkerLength);
    StopSourceReader(&s_reader);
    rewind(source);  // also clears the end-of-file and error indicators
    return found;
}

ConvertOutcome PrepareKeptBytes(FILE* source, SourceDecoding* decoding) {
    decoding->markerMode = SourceHasMarkerLine(source);
    return kConverted;
}

bool WriteKeptBytes(FILE* source, FILE* subtitle, SourceDecoding* decoding,
                    const EntryClock* clock) {
    StartSourceReader(&s_reader, source, 0);
    const bool written =
        WriteEntries(&kKeptBytesLines, &s_reader, decoding->markerMode, subtitle, clock);
    StopSourceReader(&s_reader);
    return written;
}

bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber) {
    SourceDecoding decoding;
    PrepareKeptBytes(source, &decoding);
    EntryClock clock = FixedBeat(intervalSeconds);
    clock.firstEntryNumber = firstEntryNumber;
    return WriteKeptBytes(source, subtitle, &decoding, &clock);
}
