// The timeline page of a timing: its entries, their doubts and first words, and the
// recording's loudness, laid out by timeline_page.cpp.
#include "cli/timeline_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cli/timeline_page.h"
#include "convert/file_names.h"

// Adapter through which the page reads each frame's loudness: `context` is the timing's
// SoundFrames, passed as TimelineSound's context.
static double LoudnessOf(const void* context, size_t frame) {
    return FrameLoudnessDb(static_cast<const SoundFrames*>(context), frame);
}

TimelineOutcome WriteTimelineBeside(const RecordingTiming* timing, char* path, size_t pathBytes) {
    const RecordingRequest* request = timing->request;
    // A path that does not fit returns before anything is allocated or opened, so no page file is
    // created.
    if (!DerivePathBeside(request->scriptPath, ".timeline.html", path, pathBytes)) {
        return kTimelinePathTooLong;
    }
    // One spare slot keeps a timing with zero entries from asking malloc for zero bytes, which
    // could read as running out of memory.
    TimelineEntry* entries =
        static_cast<TimelineEntry*>(malloc((timing->count + 1) * sizeof(TimelineEntry)));
    FILE* out = entries != NULL ? fopen(path, "wb") : NULL;
    if (out == NULL) {
        // free may change errno, so it is kept and restored for the caller's report.
        const int reason = errno;
        free(entries);
        errno = reason;
        return kTimelineNotCreated;
    }
    for (size_t i = 0; i < timing->count; ++i) {
        entries[i].startMs = timing->aligned[i].startMs;
        entries[i].endMs = timing->aligned[i].endMs;
        entries[i].doubtful = timing->aligned[i].doubt != kDoubtNone;
        // The words are borrowed from the timing, not copied, so the timing must outlive the
        // page's writing.
        entries[i].firstWords = timing->words[i].text;
    }
    const TimelineSound sound = {&timing->frames, timing->frames.count, kFrameMilliseconds,
                                 LoudnessOf};
    const TimelinePage page = {
        path,    request->scriptPath, request->subtitlePath, request->recordingPath, &sound,
        entries, timing->count};
    bool written = WriteTimelinePage(out, &page);
    // fclose runs even after a failed write; a failed final flush also makes the page incomplete.
    written = fclose(out) == 0 && written;
    free(entries);
    return written ? kTimelineWritten : kTimelineWriteFailed;
}
