// Mix-down, band-limiting and framing of decoded sound; see sound_frames.h.
#include "align/sound_frames.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

const double kPi = 3.14159265358979323846;
const double kHighPassHz = 100.0;
const double kLowPassHz = 4000.0;
const size_t kMonoChunk = 1024;

// A second-order Butterworth section (bilinear transform); b0 b1 b2 a1 a2, a0 divided out.
void DesignSection(double rate, double cutoffHz, bool highPass, double* c) {
    double w = 2.0 * kPi * cutoffHz / rate;
    double cosw = cos(w);
    double alpha = sin(w) / (2.0 * 0.70710678118654752);
    double a0 = 1.0 + alpha;
    double b1 = highPass ? -(1.0 + cosw) : 1.0 - cosw;
    double b0 = highPass ? (1.0 + cosw) / 2.0 : (1.0 - cosw) / 2.0;
    c[0] = b0 / a0;
    c[1] = b1 / a0;
    c[2] = b0 / a0;
    c[3] = -2.0 * cosw / a0;
    c[4] = (1.0 - alpha) / a0;
}

void SetRate(SoundFrames* frames, int rate) {
    if (frames->sampleRate == rate) {
        return;
    }
    double perFrame = rate / (double)kFramesPerSecond;
    // What is filled of the frame keeps its share of 10 ms at the new rate.
    double filled = frames->sampleRate > 0 ? frames->frameSamples * rate / frames->sampleRate : 0;
    frames->originSamples = (long long)(filled + 0.5);
    frames->originFrames = 0;
    frames->nextFrameEnd = (long long)(perFrame + 0.5);
    frames->sampleRate = rate;
    frames->samplesPerFrame = perFrame;
    DesignSection(rate, kHighPassHz, true, frames->highCoefficients);
    // Below 8.9 kHz the low-pass would sit at or past half the rate: it is left out.
    double lowCutoff = kLowPassHz < 0.45 * rate ? kLowPassHz : 0.0;
    if (lowCutoff > 0.0) {
        DesignSection(rate, lowCutoff, false, frames->lowCoefficients);
    } else {
        double pass[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
        memcpy(frames->lowCoefficients, pass, sizeof pass);
    }
}

inline double Filter(const double* c, double* s, double x) {
    double y = c[0] * x + c[1] * s[0] + c[2] * s[1] - c[3] * s[2] - c[4] * s[3];
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = y;
    return y;
}

bool AppendFrame(SoundFrames* frames, double squares, double samples) {
    if (frames->count == frames->capacity) {
        size_t capacity = frames->capacity ? frames->capacity * 2 : 4096;
        void* grown = realloc(frames->loudness, capacity);
        if (!grown) {
            frames->outOfMemory = true;
            return false;
        }
        frames->loudness = (unsigned char*)grown;
        frames->capacity = capacity;
    }
    double mean = samples > 0 ? squares / samples : 0.0;
    double steps = 0.0;
    if (mean > 1e-20) {
        steps = (10.0 * log10(mean) - kQuietestLoudnessDb) * 2.0 + 0.5;
    }
    if (steps < 0.0) {
        steps = 0.0;
    } else if (steps > 255.0) {
        steps = 255.0;
    }
    frames->loudness[frames->count++] = (unsigned char)steps;
    return true;
}

// Sample `index` of an interleaved block, as a value in [-1, 1].
inline double SampleAt(SampleFormat format, const unsigned char* bytes, size_t index) {
    switch (format) {
        case kSampleInt16: {
            const unsigned char* p = bytes + index * 2;
            return (short)(p[0] | (p[1] << 8)) / 32768.0;
        }
        case kSampleInt24: {
            const unsigned char* p = bytes + index * 3;
            long v = (long)p[0] | ((long)p[1] << 8) | ((long)p[2] << 16);
            if (v & 0x800000) {
                v -= 0x1000000;
            }
            return v / 8388608.0;
        }
        case kSampleInt32: {
            const unsigned char* p = bytes + index * 4;
            unsigned long u = (unsigned long)p[0] | ((unsigned long)p[1] << 8) |
                              ((unsigned long)p[2] << 16) | ((unsigned long)p[3] << 24);
            long long v = (long long)u;
            if (v >= 0x80000000LL) {
                v -= 0x100000000LL;
            }
            return v / 2147483648.0;
        }
        case kSampleFloat32: {
            float f;
            memcpy(&f, bytes + index * 4, 4);
            return f;
        }
        case kSampleFloat64: {
            double d;
            memcpy(&d, bytes + index * 8, 8);
            return d;
        }
    }
    return 0.0;
}

// Mixes `count` sample frames down to one channel.
void MixDown(const SoundFormat* format, const unsigned char* bytes, size_t first, size_t count,
             double* mono) {
    int channels = format->channels;
    double scale = 1.0 / channels;
    for (size_t i = 0; i < count; ++i) {
        size_t base = (first + i) * channels;
        double sum = 0.0;
        for (int c = 0; c < channels; ++c) {
            sum += SampleAt(format->sampleFormat, bytes, base + c);
        }
        // Not-a-number from a broken float stream counts as silence.
        mono[i] = sum == sum ? sum * scale : 0.0;
    }
}

}  // namespace

void BeginSoundFrames(SoundFrames* frames) {
    memset(frames, 0, sizeof *frames);
}

bool AddSoundBlock(void* context, const SoundFormat* format, const void* samples,
                   size_t frameCount) {
    SoundFrames* frames = (SoundFrames*)context;
    if (frames->outOfMemory) {
        return false;
    }
    if (format->sampleRate <= 0 || format->channels <= 0) {
        return true;
    }
    SetRate(frames, format->sampleRate);
    const unsigned char* bytes = (const unsigned char*)samples;
    double mono[kMonoChunk];
    for (size_t done = 0; done < frameCount;) {
        size_t count = frameCount - done < kMonoChunk ? frameCount - done : kMonoChunk;
        MixDown(format, bytes, done, count, mono);
        done += count;
        double squares = frames->frameSquares;
        long long taken = frames->frameSamples;
        long long position = frames->originSamples;
        for (size_t i = 0; i < count; ++i) {
            double y = Filter(frames->highCoefficients, frames->highPass, mono[i]);
            y = Filter(frames->lowCoefficients, frames->lowPass, y);
            squares += y * y;
            ++taken;
            // At 22,050 Hz frames of 221 and 220 samples alternate.
            if (++position >= frames->nextFrameEnd) {
                if (!AppendFrame(frames, squares, (double)taken)) {
                    return false;
                }
                squares = 0.0;
                taken = 0;
                ++frames->originFrames;
                frames->nextFrameEnd =
                    (long long)((frames->originFrames + 1) * frames->samplesPerFrame + 0.5);
            }
        }
        frames->frameSquares = squares;
        frames->frameSamples = taken;
        frames->originSamples = position;
    }
    return true;
}

void EndSoundFrames(SoundFrames* frames) {
    if (frames->frameSamples > 0 && frames->frameSamples * 2 >= frames->samplesPerFrame) {
        AppendFrame(frames, frames->frameSquares, (double)frames->frameSamples);
    }
    frames->frameSquares = 0.0;
    frames->frameSamples = 0;
}

void FreeSoundFrames(SoundFrames* frames) {
    free(frames->loudness);
    memset(frames, 0, sizeof *frames);
}
