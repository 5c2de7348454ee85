// Converting one file with a timer's times, and the timer's first pass over a text whose bytes
// are kept.
#include "convert/convert.h"
#include "convert/kept_bytes.h"
#include "convert/text_passes.h"

// The text is decoded for the timer as a conversion to UTF-8 would read it, but a UTF-16
// source is converted too, as a drop does; its text is then weighed as Shift-JIS bytes.
ConvertOutcome PrepareKeptBytesForTimer(FILE* source, SourceDecoding* decoding) {
    SourceReader* reader = KeptBytesReader();
    bool longRun;
    ConvertOutcome outcome =
        ChooseDecoding(source, reader->buffer, sizeof(reader->buffer), decoding, &longRun);
    if (outcome == kSourceIsUtf16) {
        decoding->encoding = kEncodingShiftJis;
        decoding->table = LoadCp932Table();
        outcome = decoding->table != NULL ? kConverted : kShiftJisUnavailable;
    }
    decoding->textStart = 0;
    decoding->wellFormed = false;
    decoding->replaced = false;
    decoding->firstReplacedOffset = 0;
    decoding->markerMode = outcome == kConverted && SourceHasMarkerLine(source);
    return outcome;
}

void ReadKeptBytesEntries(FILE* source, SourceDecoding* decoding, const EntryTimer* timer) {
    SourceReader* reader = KeptBytesReader();
    StartSourceReader(reader, source, 0);
    ReadEntryTexts(&kKeptBytesLines, reader, decoding->markerMode, decoding, timer);
    StopSourceReader(reader);
    rewind(source);
}

static const TextPasses kTimedKeptBytesPasses = {PrepareKeptBytesForTimer, ReadKeptBytesEntries,
                                                 WriteKeptBytes};

ConvertOutcome ConvertFileTimed(const char* sourcePath, const char* subtitlePath, bool utf8,
                                SourceDecoding* decoding, const EntryTimer* timer) {
    const EntryClock clock = TimedBy(timer);
    return ConvertWithPasses(sourcePath, subtitlePath, utf8 ? &kUtf8Passes : &kTimedKeptBytesPasses,
                             decoding, &clock);
}
