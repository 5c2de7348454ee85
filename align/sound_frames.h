// Frames of 10 ms from decoded sound: each block, whatever its format, rate and channel count,
// is mixed down to one channel, and every full frame appends its loudness (one byte: its power
// with its mean taken out, in dB) to a growing array. The sound itself is never held: 10 hours
// are 3.6 million bytes of frames.
#pragma once

#include <stddef.h>

#include "decode/sound_format.h"

const int kFrameMilliseconds = 10;
const int kFramesPerSecond = 1000 / kFrameMilliseconds;
// Loudness is stored in half-decibel steps above this level (full scale is 0 dB).
const double kQuietestLoudnessDb = -100.0;

struct SoundFrames {
    unsigned char* loudness;  // per frame; see FrameLoudnessDb
    size_t count;
    size_t capacity;
    bool outOfMemory;
    // The frame being filled, carried from block to block.
    double frameSum;
    double frameSquares;
    long long frameSamples;
    // Frames end at the whole samples nearest to multiples of 10 ms since the rate last changed.
    long long originSamples;
    long long originFrames;
    long long nextFrameEnd;
    double samplesPerFrame;
    int sampleRate;
};

void BeginSoundFrames(SoundFrames* frames);
// Takes one block; the shape of a SoundConsumer. Returns false (stop) only when memory ran
// out. `frames` is a SoundFrames*.
bool AddSoundBlock(void* frames, const SoundFormat* format, const void* samples, size_t frameCount);
// Closes the last frame if at least half of it was filled.
void EndSoundFrames(SoundFrames* frames);
void FreeSoundFrames(SoundFrames* frames);

// The frame's loudness in dB of full scale (kQuietestLoudnessDb for digital silence).
inline double FrameLoudnessDb(const SoundFrames* frames, size_t frame) {
    return kQuietestLoudnessDb + frames->loudness[frame] * 0.5;
}
