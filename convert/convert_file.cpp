// Converting a dropped file, and any one file as a drop would.
#include "convert/convert.h"

#include "convert/name_test.h"
#include "platform/subtitle_file.h"
#include "shared/globals.h"

ConvertOutcome ConvertFile(const char* sourcePath, const char* subtitlePath, int intervalSeconds) {
    FILE* source;
    SubtitleFile subtitle;
    ConvertOutcome outcome = ConversionOutcome(OpenSource(sourcePath, &source));
    if (outcome == kConverted) {
        outcome = ConversionOutcome(CreateSubtitle(subtitlePath, source, &subtitle));
    }
    if (outcome != kConverted) {
        return outcome;
    }
    return ConversionOutcome(CloseConversion(
        source, &subtitle, ConvertStreams(source, subtitle.stream, intervalSeconds, 1)));
}

void ConvertDroppedFile() {
    if (!DeriveSubtitlePath(g_droppedPath, g_subtitlePath, sizeof(g_subtitlePath))) {
        return;
    }
    ConvertFile(g_droppedPath, g_subtitlePath, g_intervalSeconds);
}
