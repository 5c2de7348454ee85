// The decoder as the analyzer meets it: blocks handed over interleaved, channel by channel
// in order, stopping when asked, and FFmpeg's libraries loaded by the first call alone.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "decode/recording.h"
#include "tests/unit/test_files.h"

namespace {

bool MapsHold(const char* name) {
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == NULL) {
        return false;
    }
    char line[1024];
    bool found = false;
    while (!found && fgets(line, sizeof line, maps) != NULL) {
        found = strstr(line, name) != NULL;
    }
    fclose(maps);
    return found;
}

// A 2.5 s recording whose left channel is a loud tone and whose right is a quiet one.
std::string MakeRecording(const std::string& name, const char* options) {
    const std::string path = MakeScratchFolder() + name;
    const std::string command =
        std::string(
            "ffmpeg -v error -y -f lavfi -i "
            "'aevalsrc=0.8*sin(2*PI*440*t)|0.01*sin(2*PI*660*t):d=2.5:s=44100' ") +
        options + " '" + path + "'";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return path;
}

struct Energy {
    double sum[2];
    size_t frames;
    int blocks;
    int stopAfter;  // blocks, or 0 for never
};

double SampleAt(const SoundFormat* format, const void* samples, size_t index) {
    switch (format->sampleFormat) {
        case kSampleInt16: return ((const int16_t*)samples)[index] / 32768.0;
        case kSampleInt24: {
            const unsigned char* bytes = (const unsigned char*)samples + index * 3;
            const int32_t value =
                (int32_t)((uint32_t)(bytes[0] << 8 | bytes[1] << 16 | (uint32_t)bytes[2] << 24));
            return value / 2147483648.0;
        }
        case kSampleInt32: return ((const int32_t*)samples)[index] / 2147483648.0;
        case kSampleFloat32: return ((const float*)samples)[index];
        case kSampleFloat64: return ((const double*)samples)[index];
    }
    return 0;
}

bool Measure(void* context, const SoundFormat* format, const void* samples, size_t frames) {
    Energy* energy = (Energy*)context;
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->sampleRate, 44100);
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double value = SampleAt(format, samples, i * 2 + (size_t)c);
            energy->sum[c] += value * value;
        }
    }
    energy->frames += frames;
    ++energy->blocks;
    return energy->blocks != energy->stopAfter;
}

// A WAV of plain samples needs no library; anything else loads them on the spot.
TEST(DecodeRecording, LoadsTheLibrariesOnlyWhenARecordingNeedsThem) {
    const std::string wav = MakeRecording("tone.wav", "");
    const std::string mp3 = MakeRecording("tone.mp3", "");
    Energy energy = {};
    EXPECT_EQ(DecodeRecording(wav.c_str(), Measure, &energy), kRecordingDecoded);
    EXPECT_FALSE(MapsHold("libavcodec"));
    EXPECT_EQ(DecodeRecording(mp3.c_str(), Measure, &energy), kRecordingDecoded);
    EXPECT_TRUE(MapsHold("libavcodec"));
}

// Lossy and some lossless decoders hand their channels one plane each; 8-bit WAV comes
// unsigned. Each must
// reach the consumer interleaved, left first, and as loud as it was made.
TEST(DecodeRecording, HandsEveryLayoutInterleavedLeftFirst) {
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"planar.mp3", ""},
        {"planar.m4a", "-c:a aac"},
        {"planar.ogg", "-c:a libvorbis"},
        {"unsigned.wav", "-c:a pcm_u8"},
        {"float.wav", "-c:a pcm_f32le"},
        {"s24.wav", "-c:a pcm_s24le"},
        {"planar-s16.wav", "-c:a adpcm_ima_wav"},
        {"planar-s32.m4a", "-c:a alac -sample_fmt s32p"},
    };
    for (const auto& c : cases) {
        const std::string path = MakeRecording(c.name, c.options);
        Energy energy = {};
        ASSERT_EQ(DecodeRecording(path.c_str(), Measure, &energy), kRecordingDecoded) << c.name;
        const double left = sqrt(energy.sum[0] / energy.frames);
        const double right = sqrt(energy.sum[1] / energy.frames);
        // Lossy coding changes the levels a little; a channel read from the wrong place by a
        // lot.
        EXPECT_NEAR(left, 0.8 / sqrt(2.0), 0.06) << c.name;
        EXPECT_LT(right, 0.03) << c.name;
        EXPECT_GT(energy.blocks, 1) << c.name;
    }
}

bool KeepSamples(void* context, const SoundFormat* format, const void* samples, size_t frames) {
    EXPECT_EQ(format->sampleFormat, kSampleInt16);
    static_cast<std::string*>(context)->append(static_cast<const char*>(samples),
                                               frames * (size_t)format->channels * 2);
    return true;
}

// Unsigned 8-bit samples that the system's decoder reads (in an RF64 file, which the plain
// reader leaves to it) are widened to the very values the plain reader gives for a WAV.
TEST(DecodeRecording, UnsignedSamplesOfTheSystemsDecoderAreThoseOfThePlainReader) {
    const std::string plain = MakeRecording("unsigned.wav", "-c:a pcm_u8");
    const std::string rf64 = MakeRecording("unsigned-rf64.wav", "-c:a pcm_u8 -rf64 always");
    std::string fromPlain;
    std::string fromDecoder;
    ASSERT_EQ(DecodeRecording(plain.c_str(), KeepSamples, &fromPlain), kRecordingDecoded);
    ASSERT_EQ(DecodeRecording(rf64.c_str(), KeepSamples, &fromDecoder), kRecordingDecoded);
    EXPECT_EQ(fromPlain.size(), 2 * 2 * 110250u);
    EXPECT_TRUE(fromDecoder == fromPlain);
}

TEST(DecodeRecording, StopsWhenTheConsumerAsks) {
    const std::string path = MakeRecording("tone.mp3", "");
    Energy energy = {};
    energy.stopAfter = 2;
    EXPECT_EQ(DecodeRecording(path.c_str(), Measure, &energy), kRecordingStopped);
    EXPECT_EQ(energy.blocks, 2);
}

}  // namespace
