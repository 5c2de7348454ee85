// Converting a dropped file, and any one file as a drop would.
#include "convert/convert.h"

#include <errno.h>

#include "convert/name_test.h"
#include "convert/source_files.h"
#include "shared/globals.h"

ConvertOutcome ConvertFile(const char* sourcePath, const char* subtitlePath, int intervalSeconds) {
    FILE* source = OpenSource(sourcePath);
    if (source == NULL) {
        return kSourceNotOpened;
    }
    FILE* subtitle;
    const ConvertOutcome created = CreateSubtitle(subtitlePath, source, &subtitle);
    if (created != kConverted) {
        const int reason = errno;
        fclose(source);
        errno = reason;
        return created;
    }
    bool written = ConvertStreams(source, subtitle, intervalSeconds, 1);
    fclose(source);
    if (fclose(subtitle) != 0) {
        written = false;
    }
    return written ? kConverted : kSubtitleWriteFailed;
}

void ConvertDroppedFile() {
    if (!DeriveSubtitlePath(g_droppedPath, g_subtitlePath, sizeof(g_subtitlePath))) {
        return;
    }
    ConvertFile(g_droppedPath, g_subtitlePath, g_intervalSeconds);
}
