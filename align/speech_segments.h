// Where a recording speaks: runs of frames louder than a threshold that follows the noise
// floor (the quiet between phrases, within a few seconds) and the level of the speech, with
// hysteresis. Between two runs lies a pause of at least kShortestPauseFrames.
#pragma once

#include <stddef.h>

#include "align/sound_frames.h"

const int kShortestPauseFrames = 3;

struct SpeechSegment {
    int start;  // first frame
    int end;    // one past the last frame
    // Much quieter than the speech near it: a breath, a click, a noise. Likely to belong to
    // no entry, and never where an entry begins or ends.
    bool weak;
    // Loudness that hardly swings, as music's or a tone's does and syllables' never do.
    bool steady;
};

struct SpeechSegments {
    SpeechSegment* items;
    size_t count;
    double speechDb;  // the level of loud speech
    double floorDb;   // the quietest the recording gets
};

enum SpeechOutcome { kSpeechFound, kSpeechNone, kSpeechOutOfMemory };

SpeechOutcome FindSpeechSegments(const SoundFrames* frames, SpeechSegments* segments);
void FreeSpeechSegments(SpeechSegments* segments);
