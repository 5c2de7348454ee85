// The timeline page of a script timed to its recording, written beside the script as
// NAME.timeline.html (NAME the script's path without its last four bytes).
#pragma once

#include <stddef.h>

#include "timing/recording_timing.h"

enum TimelineOutcome {
    kTimelineWritten,
    kTimelinePathTooLong,
    kTimelineNotCreated,   // errno tells why
    kTimelineWriteFailed,  // the page is incomplete
};

// Writes the page of a timing that found its times; `path` (pathBytes) receives its path.
TimelineOutcome WriteTimelineBeside(const RecordingTiming* timing, char* path, size_t pathBytes);
