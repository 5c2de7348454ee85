// Timing a script to its recording: the first pass weighs every entry's text (how long it
// takes to say, where it may pause), the recording is decoded into frames and the entries
// aligned to its speech, and only then is the subtitle written. Bad input (a recording that
// cannot be read, or holds no sound or no speech; a script with no text) is reported
// naming the file, and leaves no subtitle file created or truncated.
#pragma once

#include "convert/convert.h"
#include "convert/convert_utf8.h"

struct RecordingRequest {
    const char* scriptPath;
    const char* subtitlePath;
    const char* recordingPath;
    bool utf8;
    SourceEncoding from;
    bool timeline;  // also write the timeline page beside the subtitle
};

// Converts the script. The recording's and the timing's failures are reported here (the
// outcome is then kTimingFailed), as are warnings of entries placed without confidence and a
// timeline that could not be written (*timelineFailed); the caller reports other outcomes.
// `conversion` tells, after a conversion to UTF-8, what was replaced.
ConvertOutcome ConvertToRecording(const RecordingRequest* request, Utf8Conversion* conversion,
                                  bool* timelineFailed);

// The timeline page's path for a script: without its last four bytes, with
// ".timeline.html". False when it would not fit.
bool DeriveTimelinePath(const char* scriptPath, char* timelinePath, size_t size);
