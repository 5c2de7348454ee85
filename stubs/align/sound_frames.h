// Stand-in: the declarations of align/sound_frames.h that torvane-convert calls.
#pragma once

#include <stddef.h>

#include "align/sound_format.h"

// Each frame is 10 ms of sound.
const int kFrameMilliseconds = 10;
const double kQuietestLoudnessDb = -100.0;

struct SoundFrames {
    // One byte per frame, in half-decibel steps above kQuietestLoudnessDb.
    unsigned char* loudness;
    size_t count;
    size_t capacity;
    bool outOfMemory;
};

void BeginSoundFrames(SoundFrames* frames);
// The frames come as void* so the function fits a callback that carries a context pointer.
bool AddSoundBlock(void* frames, const SoundFormat* format, const void* samples, size_t frameCount);
void EndSoundFrames(SoundFrames* frames);
void FreeSoundFrames(SoundFrames* frames);

// Byte 0 gives -100 dB and byte 200 gives 0 dB.
inline double FrameLoudnessDb(const SoundFrames* frames, size_t frame) {
    return kQuietestLoudnessDb + frames->loudness[frame] * 0.5;
}
