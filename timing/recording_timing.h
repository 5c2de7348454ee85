// Timing a script to its recording: the first pass weighs every entry's text (how long it
// takes to say, where it may pause), the recording is decoded into frames and the entries
// aligned to its speech, and only then is the subtitle written. Bad input (a recording that
// cannot be read, or holds no sound or no speech; a script with no text) is an outcome that
// says what went wrong, and leaves no subtitle file created or truncated.
#pragma once

#include <stddef.h>

#include "align/aligner.h"
#include "align/sound_frames.h"
#include "align/spoken_length.h"
#include "convert/convert.h"
#include "timing/entry_weights.h"
#include "timing/timing_outcome.h"

struct RecordingRequest {
    const char* scriptPath;
    const char* subtitlePath;
    const char* recordingPath;
    bool utf8;            // write the subtitle in UTF-8
    bool keepFirstWords;  // keep each entry's first words, for a timeline page
};

// Everything one conversion gathers: per entry its spoken length (and first words), the
// recording's frames, and the aligned times.
struct RecordingTiming {
    const RecordingRequest* request;
    TimingOutcome outcome;  // why no times were found
    int reason;             // errno, for kTimingRecordingNotOpened
    SpokenLength* lengths;
    FirstWords* words;  // with keepFirstWords only
    size_t count;
    size_t lengthsCapacity;
    size_t wordsCapacity;
    bool outOfMemory;
    SoundFrames frames;
    bool framesBegun;
    AlignedEntry* aligned;
    EntryTimer timer;
};

// Converts the script as ConvertFileTimed does, timed to the recording. kTimingFailed when no
// times were found, timing->outcome telling why. After kConverted, `timing` holds every
// entry's times and doubts and the recording's frames; FreeRecordingTiming lets go of them.
ConvertOutcome ConvertToRecording(const RecordingRequest* request, SourceDecoding* decoding,
                                  RecordingTiming* timing);
void FreeRecordingTiming(RecordingTiming* timing);

// A run of neighbouring entries placed without confidence.
struct DoubtfulRun {
    size_t first;       // its first entry's index
    size_t end;         // one past its last entry's index
    long long startMs;  // where its first entry starts
    bool squeezed;      // an entry of it found no speech of its own: the speech left no room
};

// The first run at or after entry *from; false when there is none. Moves *from past it.
bool NextDoubtfulRun(const RecordingTiming* timing, size_t* from, DoubtfulRun* run);
