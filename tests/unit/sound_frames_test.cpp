// Framing of decoded sound: every sample format and channel count at several rates gives one
// frame per 10 ms and the loudness of the sound, however the blocks are cut.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "align/sound_frames.h"

namespace {

const double kPi = 3.14159265358979323846;

// One sample in the format's bytes, little-endian, from a value in [-1, 1].
void PutSample(SampleFormat format, double v, std::string* out) {
    // Integer formats scale by the largest positive code and round, then keep the low bytes of the
    // signed value, so negatives come out in two's complement: for -1.0 in 16 bits, s is -32767
    // and the bytes are 0x01, 0x80.
    switch (format) {
        case kSampleInt16: {
            int s = (int)lround(v * 32767);
            out->push_back((char)(s & 0xFF));
            out->push_back((char)((s >> 8) & 0xFF));
            break;
        }
        case kSampleInt24: {
            long s = lround(v * 8388607);
            for (int k = 0; k < 3; ++k) {
                out->push_back((char)((s >> (8 * k)) & 0xFF));
            }
            break;
        }
        case kSampleInt32: {
            long long s = llround(v * 2147483647.0);
            for (int k = 0; k < 4; ++k) {
                out->push_back((char)((s >> (8 * k)) & 0xFF));
            }
            break;
        }
        // Both float cases copy the value's bytes as the host stores them, with no byte swapping.
        case kSampleFloat32: {
            float f = (float)v;
            out->append((const char*)&f, 4);
            break;
        }
        case kSampleFloat64: out->append((const char*)&v, 8); break;
    }
}

size_t BytesPerSample(SampleFormat format) {
    // Indexed by the enum value, so this table must follow SampleFormat's order: int16, int24,
    // int32, float32, float64.
    static const size_t sizes[] = {2, 3, 4, 4, 8};
    return sizes[format];
}

// `seconds` of a sine of `amplitude` at 1 kHz on every channel; `flip` gives the second
// channel the opposite sign (the mix-down then cancels it).
std::string Sine(const SoundFormat& format, double seconds, double amplitude, bool flip = false,
                 double offset = 0.0) {
    std::string bytes;
    // For example, 2 s at 22,050 Hz gives 44,100 samples per channel; each sample is written once
    // for every channel.
    long n = lround(seconds * format.sampleRate);
    for (long i = 0; i < n; ++i) {
        // The offset is added outside the sine, so a zero amplitude with an offset gives a
        // constant level. At 8 kHz a 1 kHz sine has eight samples per cycle.
        double v = offset + amplitude * sin(2 * kPi * 1000.0 * i / format.sampleRate);
        for (int c = 0; c < format.channels; ++c) {
            PutSample(format.sampleFormat, flip && c == 1 ? -v : v, &bytes);
        }
    }
    return bytes;
}

// Feeds the bytes in blocks of the given sizes, round and round.
void Feed(SoundFrames* frames, const SoundFormat& format, const std::string& bytes,
          const std::vector<size_t>& blockFrames) {
    // One frame holds a sample for every channel, so int24 with six channels makes 18 bytes. Bytes
    // past the last whole frame are not fed.
    size_t frameBytes = BytesPerSample(format.sampleFormat) * format.channels;
    size_t total = bytes.size() / frameBytes;
    for (size_t done = 0, k = 0; done < total; ++k) {
        size_t n = blockFrames[k % blockFrames.size()];
        // The last block is clipped to what is left. The cycle 1, 7, 333, 4096, 160, 2 adds up to
        // 4,599 frames per round.
        n = n < total - done ? n : total - done;
        // An ASSERT in a void helper returns only from Feed; the calling test goes on after a
        // failed block.
        ASSERT_TRUE(AddSoundBlock(frames, &format, bytes.data() + done * frameBytes, n));
        done += n;
    }
}

TEST(SoundFrames, EveryFormatAndRateGivesFramesOfTenMillisecondsAndTheSineLoudness) {
    const SampleFormat formats[] = {kSampleInt16, kSampleInt24, kSampleInt32, kSampleFloat32,
                                    kSampleFloat64};
    const int rates[] = {8000, 16000, 22050, 44100, 48000};
    const int channelCounts[] = {1, 2, 6};
    const double amplitude = 0.5;
    const double expectedDb = 20 * log10(amplitude / sqrt(2.0));  // -9.03
    for (SampleFormat format : formats) {
        for (int rate : rates) {
            for (int channels : channelCounts) {
                SCOPED_TRACE("format " + std::to_string(format) + ", rate " + std::to_string(rate) +
                             ", channels " + std::to_string(channels));
                SoundFormat shape = {rate, channels, format};
                SoundFrames frames;
                BeginSoundFrames(&frames);
                // The odd block sizes cut the 10 ms frames at shifting points, and 4,096 is larger
                // than any of them (80 to 480 samples).
                Feed(&frames, shape, Sine(shape, 2.0, amplitude), {1, 7, 333, 4096, 160, 2});
                EndSoundFrames(&frames);
                // 2 s cut into 10 ms frames gives 200.
                ASSERT_EQ(frames.count, 200u);
                for (size_t i = 0; i < frames.count; ++i) {
                    ASSERT_NEAR(FrameLoudnessDb(&frames, i), expectedDb, 0.6) << "frame " << i;
                }
                FreeSoundFrames(&frames);
            }
        }
    }
}

TEST(SoundFrames, QuietSoundsAreQuiet) {
    const struct {
        const char* label;
        double amplitude;
        bool flip;
        double offset;
        double expectedDb;
    } cases[] = {
        {"digital silence", 0.0, false, 0.0, kQuietestLoudnessDb},
        {"a constant offset", 0.0, false, 0.25, kQuietestLoudnessDb},
        {"channels in opposite phase cancel", 0.5, true, 0.0, kQuietestLoudnessDb},
        {"a sine 40 dB down", 0.005, false, 0.0, 20 * log10(0.005 / sqrt(2.0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // 0.5 s at 16 kHz is 8,000 samples, so 50 frames of 160 samples each.
        SoundFormat shape = {16000, 2, kSampleFloat32};
        SoundFrames frames;
        BeginSoundFrames(&frames);
        Feed(&frames, shape, Sine(shape, 0.5, c.amplitude, c.flip, c.offset), {1000});
        EndSoundFrames(&frames);
        ASSERT_EQ(frames.count, 50u);
        for (size_t i = 0; i < frames.count; ++i) {
            EXPECT_NEAR(FrameLoudnessDb(&frames, i), c.expectedDb, 0.6) << "frame " << i;
        }
        FreeSoundFrames(&frames);
    }
}

TEST(SoundFrames, CountsFramesAcrossBlocksEndsAndRateChanges) {
    const struct {
        const char* label;
        double firstSeconds;   // at 22,050 Hz
        double secondSeconds;  // then at 48,000 Hz (0: none)
        size_t frames;
    } cases[] = {
        {"a last frame more than half filled is kept", 0.996, 0, 100},
        {"a last frame less than half filled is dropped", 0.994, 0, 99},
        {"nothing", 0.0, 0, 0},
        {"rate changes between blocks", 0.5, 0.5, 100},
        {"rate changes inside a frame", 0.505, 0.495, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SoundFrames frames;
        BeginSoundFrames(&frames);
        SoundFormat first = {22050, 1, kSampleInt16};
        // Blocks of 441 samples are 20 ms at 22,050 Hz.
        Feed(&frames, first, Sine(first, c.firstSeconds, 0.5), {441});
        if (c.secondSeconds > 0) {
            SoundFormat second = {48000, 2, kSampleFloat32};
            Feed(&frames, second, Sine(second, c.secondSeconds, 0.5), {100});
        }
        EndSoundFrames(&frames);
        EXPECT_EQ(frames.count, c.frames);
        FreeSoundFrames(&frames);
    }
}

TEST(SoundFrames, BrokenFloatsCountAsSilence) {
    SoundFormat shape = {16000, 1, kSampleFloat32};
    // 1,600 zero floats make 0.1 s. The first two samples are then overwritten with NaN and
    // infinity, and every frame must still read exactly as the quietest loudness.
    std::string bytes = Sine(shape, 0.1, 0.0);
    float nan = NAN, inf = INFINITY;
    memcpy(&bytes[0], &nan, 4);
    memcpy(&bytes[4], &inf, 4);
    SoundFrames frames;
    BeginSoundFrames(&frames);
    Feed(&frames, shape, bytes, {1600});
    EndSoundFrames(&frames);
    ASSERT_EQ(frames.count, 10u);
    for (size_t i = 0; i < frames.count; ++i) {
        EXPECT_EQ(FrameLoudnessDb(&frames, i), kQuietestLoudnessDb);
    }
    FreeSoundFrames(&frames);
}

}  // namespace
