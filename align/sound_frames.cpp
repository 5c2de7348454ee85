// Mix-down and framing of decoded sound; see sound_frames.h.
#include "align/sound_frames.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "memory/growth.h"

// Samples mixed down at a time: 2,048 floats (8 KB) sit on the stack in AddSoundBlock, and a
// longer block is taken in turns of this many.
static const size_t kMonoChunk = 2048;

// Restarts the frame grid when the rate changes. At 22,050 Hz a frame is 220.5 samples, so the
// first frame ends at sample 221, the second at 441, and so on.
static void SetRate(SoundFrames* frames, int rate) {
    if (frames->sampleRate == rate) {
        return;
    }
    double perFrame = rate / static_cast<double>(kFramesPerSecond);
    // What is filled of the frame keeps its share of 10 ms at the new rate.
    double filled = frames->sampleRate > 0 ? frames->frameSamples * rate / frames->sampleRate : 0;
    // The samples already in the open frame are rescaled to the new rate and become the new
    // origin, so that frame still closes after about 10 ms in all; frame ends are then counted
    // from zero.
    frames->originSamples = static_cast<long long>(filled + 0.5);
    frames->originFrames = 0;
    frames->nextFrameEnd = static_cast<long long>(perFrame + 0.5);
    frames->sampleRate = rate;
    frames->samplesPerFrame = perFrame;
}

// The frame's power with its mean taken out: a constant offset, or a hum far below speech,
// adds nothing.
static bool AppendFrame(SoundFrames* frames) {
    // Once this fails the flag stays set, and AddSoundBlock refuses every later block.
    if (!GrowArray(&frames->loudness, &frames->capacity, frames->count + 1, 4096)) {
        frames->outOfMemory = true;
        return false;
    }
    double n = static_cast<double>(frames->frameSamples);
    double mean = frames->frameSum / n;
    // Mean of squares less the square of the mean: the variance of the frame's samples.
    double power = frames->frameSquares / n - mean * mean;
    double steps = 0.0;
    // Power at or below 1e-20 (-200 dB), digital silence included, stays at step 0, and the log of
    // zero is never taken.
    if (power > 1e-20) {
        // Half-decibel steps above -100 dB, rounded. For example, a power of 1e-4 is -40 dB, which
        // is 60 dB up and so 120 steps. The clamp below keeps -100 to +27.5 dB.
        steps = (10.0 * log10(power) - kQuietestLoudnessDb) * 2.0 + 0.5;
    }
    if (steps < 0.0) {
        steps = 0.0;
    } else if (steps > 255.0) {
        steps = 255.0;
    }
    frames->loudness[frames->count++] = static_cast<unsigned char>(steps);
    // Empties the accumulators so the next frame starts from nothing.
    frames->frameSum = 0.0;
    frames->frameSquares = 0.0;
    frames->frameSamples = 0;
    return true;
}

// Mixes `count` interleaved sample frames, starting at frame `first`, down to one channel of
// values in [-1, 1]. One loop per format, so that each is a plain loop.
template <typename Read>
static void MixWith(Read read, size_t bytesPerSample, int channels, const unsigned char* bytes,
                    size_t first, size_t count, float* mono) {
    // Each sample frame is `channels` samples of bytesPerSample bytes, interleaved.
    const unsigned char* p = bytes + first * channels * bytesPerSample;
    if (channels == 1) {
        for (size_t i = 0; i < count; ++i, p += bytesPerSample) {
            mono[i] = read(p);
        }
        return;
    }
    // Averaging rather than summing keeps the mix within the channels' own range.
    float scale = 1.0f / channels;
    for (size_t i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c, p += bytesPerSample) {
            sum += read(p);
        }
        mono[i] = sum * scale;
    }
}

static inline float ReadInt16(const unsigned char* p) {
    // Little-endian signed 16-bit, scaled so that -32768 maps to -1.
    return static_cast<float>(static_cast<short>(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
}

static inline float ReadInt24(const unsigned char* p) {
    long v =
        static_cast<long>(p[0]) | (static_cast<long>(p[1]) << 8) | (static_cast<long>(p[2]) << 16);
    // Sign-extends 24 bits: 0xFFFFFF becomes -1, and 0x800000 becomes -1.0.
    return static_cast<float>(v >= 0x800000 ? v - 0x1000000 : v) * (1.0f / 8388608.0f);
}

static inline float ReadInt32(const unsigned char* p) {
    unsigned long u = static_cast<unsigned long>(p[0]) | (static_cast<unsigned long>(p[1]) << 8) |
                      (static_cast<unsigned long>(p[2]) << 16) |
                      (static_cast<unsigned long>(p[3]) << 24);
    long long v = static_cast<long long>(u);
    // Same as the 24-bit reader, done in 64 bits so that subtracting 2^32 cannot overflow.
    return static_cast<float>((v >= 0x80000000LL ? v - 0x100000000LL : v) * (1.0 / 2147483648.0));
}

// Not-a-number and infinities from a broken float stream count as silence.
static inline float Finite(double v) {
    // v == v is false only for NaN, and the bounds reject both infinities.
    return v == v && v < 1e30 && v > -1e30 ? static_cast<float>(v) : 0.0f;
}

static inline float ReadFloat32(const unsigned char* p) {
    float f;
    memcpy(&f, p, 4);
    return Finite(f);
}

static inline float ReadFloat64(const unsigned char* p) {
    double d;
    memcpy(&d, p, 8);
    return Finite(d);
}

static void MixDown(const SoundFormat* format, const unsigned char* bytes, size_t first,
                    size_t count, float* mono) {
    int channels = format->channels;
    switch (format->sampleFormat) {
        case kSampleInt16: MixWith(ReadInt16, 2, channels, bytes, first, count, mono); break;
        case kSampleInt24: MixWith(ReadInt24, 3, channels, bytes, first, count, mono); break;
        case kSampleInt32: MixWith(ReadInt32, 4, channels, bytes, first, count, mono); break;
        case kSampleFloat32: MixWith(ReadFloat32, 4, channels, bytes, first, count, mono); break;
        case kSampleFloat64: MixWith(ReadFloat64, 8, channels, bytes, first, count, mono); break;
    }
}

void BeginSoundFrames(SoundFrames* frames) {
    // With sampleRate 0, the first block's SetRate starts with nothing filled.
    memset(frames, 0, sizeof *frames);
}

bool AddSoundBlock(void* context, const SoundFormat* format, const void* samples,
                   size_t frameCount) {
    SoundFrames* frames = static_cast<SoundFrames*>(context);
    if (frames->outOfMemory) {
        return false;
    }
    // A block without rate or channels is skipped, not treated as an error, so decoding goes on.
    if (format->sampleRate <= 0 || format->channels <= 0) {
        return true;
    }
    SetRate(frames, format->sampleRate);
    const unsigned char* bytes = static_cast<const unsigned char*>(samples);
    float mono[kMonoChunk];
    for (size_t done = 0; done < frameCount;) {
        size_t count = frameCount - done < kMonoChunk ? frameCount - done : kMonoChunk;
        MixDown(format, bytes, done, count, mono);
        done += count;
        // Each stretch up to the end of the current frame is summed in one plain loop. At
        // 22,050 Hz frames of 221 and 220 samples alternate.
        for (size_t i = 0; i < count;) {
            // Samples still missing before the current frame's end.
            long long left = frames->nextFrameEnd - frames->originSamples;
            size_t take =
                static_cast<size_t>(left) < count - i ? static_cast<size_t>(left) : count - i;
            float sum = 0.0f, squares = 0.0f;
            for (size_t k = i; k < i + take; ++k) {
                sum += mono[k];
                squares += mono[k] * mono[k];
            }
            frames->frameSum += sum;
            frames->frameSquares += squares;
            frames->frameSamples += static_cast<long long>(take);
            frames->originSamples += static_cast<long long>(take);
            i += take;
            // Each end is recomputed from the frame count times the fractional length, rather than
            // by adding rounded lengths, so rounding never builds up.
            if (frames->originSamples >= frames->nextFrameEnd) {
                if (!AppendFrame(frames)) {
                    return false;
                }
                ++frames->originFrames;
                frames->nextFrameEnd = static_cast<long long>(
                    (frames->originFrames + 1) * frames->samplesPerFrame + 0.5);
            }
        }
    }
    return true;
}

void EndSoundFrames(SoundFrames* frames) {
    // At 44,100 Hz a frame is 441 samples, so the last one is kept at 221 samples or more.
    if (frames->frameSamples > 0 && frames->frameSamples * 2 >= frames->samplesPerFrame) {
        AppendFrame(frames);
    }
    frames->frameSum = 0.0;
    frames->frameSquares = 0.0;
    frames->frameSamples = 0;
}

void FreeSoundFrames(SoundFrames* frames) {
    // The memset leaves the struct as BeginSoundFrames does, so it can be used again.
    free(frames->loudness);
    memset(frames, 0, sizeof *frames);
}
