// Converting a dropped file, and any one file as a drop would.
#include "convert/convert.h"

#include "convert/name_test.h"
#include "convert/source_files.h"
#include "shared/globals.h"

ConvertOutcome ConvertFile(const char* sourcePath, const char* subtitlePath, int intervalSeconds) {
    FILE* source;
    SubtitleFile subtitle;
    ConvertOutcome outcome = OpenSource(sourcePath, &source);
    if (outcome == kConverted) {
        outcome = CreateSubtitle(subtitlePath, source, &subtitle);
    }
    if (outcome != kConverted) {
        return outcome;
    }
    return CloseConversion(source, &subtitle,
                           ConvertStreams(source, subtitle.stream, intervalSeconds, 1));
}

void ConvertDroppedFile() {
    if (!DeriveSubtitlePath(g_droppedPath, g_subtitlePath, sizeof(g_subtitlePath))) {
        return;
    }
    ConvertFile(g_droppedPath, g_subtitlePath, g_intervalSeconds);
}
