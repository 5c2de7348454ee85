// The timeline page of a timing: its entries, their doubts and first words, and the
// recording's loudness, laid out by timeline_page.cpp.
#include "cli/timeline_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cli/timeline_page.h"
#include "convert/cp932_table.h"
#include "convert/file_names.h"
#include "convert/utf8_text.h"

// A file name as the page shows it: its last part, in UTF-8 (a name that is no UTF-8 is
// read in code page 932, as Windows' ANSI names are here).
static void NameInUtf8(const char* path, char* out, size_t size) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            name = c + 1;
        }
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
    size_t length = strlen(name);
    if (length > 255) {
        length = 255;
    }
    bool nonAscii = false;
    const Cp932Table* table = NULL;
    if (ValidUtf8Length(bytes, length, &nonAscii) == length || (table = LoadCp932Table()) == NULL ||
        size < length * 3 + kDecodeSlackBytes + 1) {
        const size_t copied = length < size - 1 ? length : size - 1;
        memcpy(out, name, copied);
        out[copied] = '\0';
        return;
    }
    size_t firstBad;
    const size_t written =
        DecodeCp932(table, bytes, length, reinterpret_cast<unsigned char*>(out), &firstBad);
    out[written] = '\0';
}

static double LoudnessOf(const void* context, size_t frame) {
    return FrameLoudnessDb(static_cast<const SoundFrames*>(context), frame);
}

TimelineOutcome WriteTimelineBeside(const RecordingTiming* timing, char* path, size_t pathBytes) {
    const RecordingRequest* request = timing->request;
    if (!DerivePathBeside(request->scriptPath, ".timeline.html", path, pathBytes)) {
        return kTimelinePathTooLong;
    }
    TimelineEntry* entries =
        static_cast<TimelineEntry*>(malloc((timing->count + 1) * sizeof(TimelineEntry)));
    FILE* out = entries != NULL ? fopen(path, "wb") : NULL;
    if (out == NULL) {
        const int reason = errno;
        free(entries);
        errno = reason;
        return kTimelineNotCreated;
    }
    for (size_t i = 0; i < timing->count; ++i) {
        entries[i].startMs = timing->aligned[i].startMs;
        entries[i].endMs = timing->aligned[i].endMs;
        entries[i].doubtful = timing->aligned[i].doubt != kDoubtNone;
        entries[i].firstWords = timing->words[i].text;
    }
    static char title[1024];
    static char subtitle[1024];
    NameInUtf8(request->scriptPath, title, sizeof(title));
    NameInUtf8(request->subtitlePath, subtitle, sizeof(subtitle));
    const TimelineSound sound = {&timing->frames, timing->frames.count, kFrameMilliseconds,
                                 LoudnessOf};
    bool written = WriteTimelinePage(out, title, subtitle, &sound, entries, timing->count);
    written = fclose(out) == 0 && written;
    free(entries);
    return written ? kTimelineWritten : kTimelineWriteFailed;
}
