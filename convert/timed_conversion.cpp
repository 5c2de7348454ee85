/*
 * Converts one file with timing from the caller: it opens the source, prepares its decoding, and
 * passes every entry's text to the caller's sink. It then asks findTiming for the times, and only
 * after that creates and writes the subtitle. A UTF-16 source with kept bytes is decoded as
 * Shift-JIS. A failure in preparing, reading or timing closes the source before any subtitle file
 * is created.
 */
#include "convert/timed_conversion.h"

#include "platform/subtitle_file.h"

// How the text is decoded for the first pass. A conversion that keeps the bytes converts a
// UTF-16 source too, as a drop does; its text is then weighed as Shift-JIS bytes.
static ConvertOutcome PrepareDecoding(FILE* source, TimedConversion* timed) {
    Utf8Conversion* conversion = &timed->conversion;
    const ConvertOutcome prepared = PrepareUtf8Conversion(source, conversion);
    // Every outcome but kSourceIsUtf16 passes through unchanged, and so does UTF-16 when the
    // output is UTF-8.
    if (prepared != kSourceIsUtf16 || timed->utf8) {
        return prepared;
    }
    // The whole file, from offset 0, is decoded through the code page 932 table, with no
    // replacement noted yet.
    conversion->encoding = kEncodingShiftJis;
    conversion->textStart = 0;
    conversion->markerMode = false;
    conversion->wellFormed = false;
    conversion->replaced = false;
    conversion->firstReplacedOffset = 0;
    conversion->table = LoadCp932Table();
    // Without the table the conversion stops here.
    return conversion->table != NULL ? kConverted : kShiftJisUnavailable;
}

ConvertOutcome ConvertFileTimed(const char* sourcePath, const char* subtitlePath,
                                TimedConversion* timed) {
    FILE* source;
    ConvertOutcome outcome = ConversionOutcome(OpenSource(sourcePath, &source));
    if (outcome != kConverted) {
        return outcome;
    }
    outcome = PrepareDecoding(source, timed);
    if (outcome == kConverted) {
        if (timed->utf8) {
            ReadUtf8EntryTexts(source, &timed->conversion, timed->texts);
        } else {
            ReadPlainEntryTexts(source, &timed->conversion, timed->texts);
        }
    }
    const EntryTiming* timing = NULL;
    // The timing is asked for only after every entry's text has reached timed->texts.
    if (outcome == kConverted) {
        timing = timed->findTiming(timed->context);
        if (timing == NULL) {
            outcome = kTimingFailed;
        }
    }
    if (outcome != kConverted) {
        fclose(source);
        return outcome;
    }
    SubtitleFile subtitle;
    outcome = ConversionOutcome(CreateSubtitle(subtitlePath, source, &subtitle));
    if (outcome != kConverted) {
        return outcome;
    }
    const bool written =
        timed->utf8 ? WriteTimedUtf8Subtitle(source, subtitle.stream, &timed->conversion, timing)
                    : WriteTimedSubtitle(source, subtitle.stream, timing);
    return ConversionOutcome(CloseConversion(source, &subtitle, written));
}
