// The shape of a block of decoded sound, as a decoder hands it over: interleaved samples of
// one of a few formats, at any rate and channel count. Mixing down and framing are left to
// the analyzer.
#pragma once

#include <stddef.h>

enum SampleFormat {
    kSampleInt16,
    kSampleInt24,  // packed, 3 bytes little-endian
    kSampleInt32,
    kSampleFloat32,
    kSampleFloat64,
};

struct SoundFormat {
    int sampleRate;
    int channels;
    SampleFormat sampleFormat;  // interleaved
};
