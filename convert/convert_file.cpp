// The one file driver, and converting a dropped file, or any one file as a drop would.
#include "convert/convert.h"

#include "convert/file_names.h"
#include "convert/text_passes.h"
#include "platform/subtitle_file.h"
#include "shared/globals.h"

// Runs a file through its passes in order: prepare, then the timer's reading pass (only when a
// timer is set and preparing succeeded), then the write; the subtitle file is created only after
// the first passes succeed.
ConvertOutcome ConvertWithPasses(const char* sourcePath, const char* subtitlePath,
                                 const TextPasses* passes, SourceDecoding* decoding,
                                 const EntryClock* clock) {
    FILE* source;
    ConvertOutcome outcome = ConversionOutcome(OpenSource(sourcePath, &source));
    if (outcome != kConverted) {
        return outcome;
    }
    outcome = passes->prepare(source, decoding);
    const EntryTimer* timer = clock->timer;
    if (outcome == kConverted && timer != NULL) {
        passes->readEntries(source, decoding, timer);
        // The timer judges only after seeing every entry's text; if it fails, the conversion ends
        // before any subtitle file exists.
        if (!timer->finish(timer->context)) {
            outcome = kTimingFailed;
        }
    }
    if (outcome != kConverted) {
        fclose(source);
        return outcome;
    }
    // Static, as the reader is: it holds two paths of any system's length.
    static SubtitleFile subtitle;
    outcome = ConversionOutcome(CreateSubtitle(subtitlePath, source, &subtitle));
    if (outcome != kConverted) {
        return outcome;
    }
    // CloseConversion gets the source, the subtitle and whether this write succeeded, and its
    // result becomes the conversion's outcome.
    const bool written = passes->write(source, subtitle.stream, decoding, clock);
    return ConversionOutcome(CloseConversion(source, &subtitle, written));
}

static const TextPasses kKeptBytesPasses = {PrepareKeptBytes, NULL, WriteKeptBytes};

ConvertOutcome ConvertFile(const char* sourcePath, const char* subtitlePath, int intervalSeconds) {
    SourceDecoding decoding;
    decoding.from = kEncodingUnknown;
    const EntryClock clock = FixedBeat(intervalSeconds);
    return ConvertWithPasses(sourcePath, subtitlePath, &kKeptBytesPasses, &decoding, &clock);
}

void ConvertDroppedFile() {
    // A dropped file whose subtitle path cannot be derived is skipped silently, with nothing
    // opened or created.
    if (!DeriveSubtitlePath(g_droppedPath, g_subtitlePath, sizeof(g_subtitlePath))) {
        return;
    }
    ConvertFile(g_droppedPath, g_subtitlePath, g_intervalSeconds);
}
