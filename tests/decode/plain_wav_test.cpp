// WAV files of plain samples, written here byte by byte, read without any decoder library.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "decode/plain_wav.h"
#include "tests/unit/test_files.h"

namespace {

// Writes the lowest `bytes` bytes of value, least significant first, as WAV fields are stored;
// Le(0x1234, 2) gives the bytes 0x34, 0x12.
std::string Le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += (char)(value >> (8 * i) & 0xFF);
    }
    return out;
}

// UINT32_MAX - 1 marks "write the body's real size"; any other value is written as given, so cases
// can declare 0, 400 or 0xFFFFFFFF for a body that is not that long. An odd body gets one zero pad
// byte that its size leaves out: Chunk("LIST", "abc") is 12 bytes declaring 3.
std::string Chunk(const char* id, const std::string& body, uint32_t declared = UINT32_MAX - 1) {
    const uint32_t size = declared == UINT32_MAX - 1 ? (uint32_t)body.size() : declared;
    return std::string(id, 4) + Le(size, 4) + body + std::string(body.size() % 2, '\0');
}

// A plain format chunk whose block size and byte rate follow from the arguments: 2 channels of 16
// bits at 8000 give a block of 4 and 32000 bytes a second.
std::string Fmt(int tag, int channels, int rate, int bits) {
    const int block = channels * bits / 8;
    return Chunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) +
                             Le(block, 2) + Le(bits, 2));
}

// WAVE_FORMAT_EXTENSIBLE: the sample format is the first two bytes of the sub-format GUID,
// whose other 14 bytes are those of every format with a tag (…-0000-0010-8000-00AA00389B71).
const std::string kGuidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);

// Tag 0xFFFE with 22 extra bytes: valid bits equal to the container's, a channel mask of front
// centre for mono or front left and right otherwise, then the GUID with `tag` as its first two
// bytes.
std::string Extensible(int tag, int channels, int rate, int bits,
                       const std::string& guidTail = kGuidTail) {
    const int block = channels * bits / 8;
    return Chunk("fmt ", Le(0xFFFE, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) +
                             Le(block, 2) + Le(bits, 2) + Le(22, 2) + Le(bits, 2) +
                             Le(channels == 1 ? 4 : 3, 4) + Le(tag, 2) + guidTail);
}

// The RIFF size counts the "WAVE" id as well as the chunks, hence the 4; the same marker as in
// Chunk stands for the real size.
std::string Riff(const std::string& chunks, uint32_t declared = UINT32_MAX - 1) {
    return "RIFF" + Le(declared == UINT32_MAX - 1 ? (uint32_t)chunks.size() + 4 : declared, 4) +
           "WAVE" + chunks;
}

// bytes gathers every block's samples in order, format keeps the last block's format, and blocks
// counts the calls.
struct Received {
    std::string bytes;
    SoundFormat format;
    int blocks;
};

// Sample sizes follow the order of SampleFormat (int16, int24, int32, float32, float64). Two
// stereo int16 frames append 2 × 2 × 2 = 8 bytes. Returning true lets the reader go on to the end.
bool Keep(void* context, const SoundFormat* format, const void* samples, size_t frames) {
    Received* received = (Received*)context;
    static const int kSizes[] = {2, 3, 4, 4, 8};
    received->bytes.append((const char*)samples,
                           frames * (size_t)format->channels * kSizes[format->sampleFormat]);
    received->format = *format;
    ++received->blocks;
    return true;
}

// Eight bytes: two stereo frames or four mono ones, with negative values among them.
const std::string kSamples16 = Le(0x1234, 2) + Le(0xFEDC, 2) + Le(0x0001, 2) + Le(0x8000, 2);

TEST(PlainWav, ReadsWhatTheChunksDescribe) {
    const std::string data = Chunk("data", kSamples16);
    // Unsigned 8-bit samples come out as 16-bit ones, less 128 and shifted up by 8: 0x80 gives 0,
    // 0xFF gives 127 << 8 = 0x7F00, 0x00 gives -128 << 8 = 0x8000. A data size past the file's end
    // gives not-sound, except 0xFFFFFFFF, which reads to the end and drops the half frame there.
    const struct {
        const char* what;
        std::string file;
        RecordingOutcome outcome;
        std::string samples;
        SampleFormat sampleFormat;
        int channels;
    } cases[] = {
        {"plain", Riff(Fmt(1, 2, 8000, 16) + data), kRecordingDecoded, kSamples16, kSampleInt16, 2},
        {"chunks around, one of odd size",
         Riff(Chunk("LIST", "abc") + Fmt(1, 1, 8000, 16) + Chunk("fact", "wxyz") + data +
              Chunk("id3 ", "tag")),
         kRecordingDecoded, kSamples16, kSampleInt16, 1},
        {"24 bits, packed", Riff(Fmt(1, 1, 8000, 24) + Chunk("data", "\x01\x02\x03\x04\x05\x06")),
         kRecordingDecoded, "\x01\x02\x03\x04\x05\x06", kSampleInt24, 1},
        {"8 bits, unsigned, widened",
         Riff(Fmt(1, 1, 8000, 8) + Chunk("data", std::string("\x80\xFF\x00", 3))),
         kRecordingDecoded, Le(0, 2) + Le(0x7F00, 2) + Le(0x8000, 2), kSampleInt16, 1},
        {"float", Riff(Fmt(3, 1, 8000, 32) + Chunk("data", Le(0x3F800000, 4))), kRecordingDecoded,
         Le(0x3F800000, 4), kSampleFloat32, 1},
        {"a writer that never filled in the sizes",
         Riff(Fmt(1, 2, 8000, 16) + Chunk("data", kSamples16, 0), 0), kRecordingDecoded, kSamples16,
         kSampleInt16, 2},
        {"a half frame at the end",
         Riff(Fmt(1, 2, 8000, 16) + Chunk("data", kSamples16 + "\x01\x02", 0xFFFFFFFFu), 0),
         kRecordingDecoded, kSamples16, kSampleInt16, 2},
        {"cut short of its data size",
         Riff(Fmt(1, 2, 8000, 16) + Chunk("data", kSamples16, 400), 0), kRecordingNotSound, "",
         kSampleInt16, 2},
        {"no samples", Riff(Fmt(1, 2, 8000, 16) + Chunk("data", "")), kRecordingNotSound, "",
         kSampleInt16, 2},
        {"extensible, 16 bits", Riff(Extensible(1, 2, 8000, 16) + data), kRecordingDecoded,
         kSamples16, kSampleInt16, 2},
        {"extensible, float",
         Riff(Extensible(3, 1, 8000, 32) + Chunk("data", Le(0x3F800000, 4) + Le(0xBF000000, 4))),
         kRecordingDecoded, Le(0x3F800000, 4) + Le(0xBF000000, 4), kSampleFloat32, 1},
        {"extensible, 24 bits", Riff(Extensible(1, 1, 8000, 24) + Chunk("data", "\x01\x02\x03")),
         kRecordingDecoded, "\x01\x02\x03", kSampleInt24, 1},
        {"a declared size that is not a whole number of frames",
         Riff(Fmt(1, 2, 8000, 16) + Chunk("data", kSamples16 + "\x01\x02") + Chunk("LIST", "ab")),
         kRecordingDecoded, kSamples16, kSampleInt16, 2},
        {"a format chunk of odd size, padded",
         Riff(Chunk("fmt ", Le(1, 2) + Le(2, 2) + Le(8000, 4) + Le(32000, 4) + Le(4, 2) +
                                Le(16, 2) + std::string(1, '\0')) +
              data),
         kRecordingDecoded, kSamples16, kSampleInt16, 2},
        {"cut short where a block of the reader ends",
         Riff(Fmt(1, 1, 8000, 16) + Chunk("data", std::string(65538, '\x11'), 100000), 0),
         kRecordingNotSound, "", kSampleInt16, 1},
        {"the same, the file ending with it",
         Riff(Fmt(1, 2, 8000, 16) + Chunk("data", kSamples16 + "\x01\x02\x03")), kRecordingDecoded,
         kSamples16, kSampleInt16, 2},
    };
    // Every case writes the same path, replacing the file of the case before.
    const std::string folder = MakeScratchFolder();
    for (const auto& c : cases) {
        const std::string path = folder + "talk.wav";
        WriteBytes(path, c.file);
        Received received = {};
        // Starting from kRecordingStopped, which no case expects, a reader that left outcome unset
        // fails the check below.
        RecordingOutcome outcome = kRecordingStopped;
        // Every case here is taken by the plain reader, the not-sound ones included.
        ASSERT_TRUE(ReadPlainWav(path.c_str(), Keep, &received, &outcome)) << c.what;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // Samples and format are compared only for decoded cases; a not-sound case may have handed
        // nothing.
        if (c.outcome == kRecordingDecoded) {
            EXPECT_EQ(received.bytes, c.samples) << c.what;
            EXPECT_EQ(received.format.sampleFormat, c.sampleFormat) << c.what;
            EXPECT_EQ(received.format.channels, c.channels) << c.what;
            EXPECT_EQ(received.format.sampleRate, 8000) << c.what;
        }
        // Reading must leave the file's bytes as they were written.
        EXPECT_EQ(ReadBytes(path), c.file) << c.what;
    }
}

// What it does not read is left, untouched, to the system's decoder.
TEST(PlainWav, LeavesOtherFilesToTheSystemsDecoder) {
    // Each case declares something the plain reader does not handle: another tag, 12 bits, no
    // channels, data before its format, an RF64 header, a sub-format GUID whose last byte is 0x70,
    // or a block size of 3 for 16-bit mono.
    const std::string data = Chunk("data", kSamples16);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"compressed samples (IMA ADPCM)", Riff(Fmt(0x11, 1, 8000, 4) + data)},
        {"a-law", Riff(Fmt(6, 1, 8000, 8) + data)},
        {"12 bits", Riff(Fmt(1, 1, 8000, 12) + data)},
        {"no channels", Riff(Fmt(1, 0, 8000, 16) + data)},
        {"data before its format", Riff(data + Fmt(1, 1, 8000, 16))},
        {"RF64", "RF64" + Riff(Fmt(1, 1, 8000, 16) + data).substr(4)},
        {"extensible, another sub-format",
         Riff(Extensible(1, 1, 8000, 16, kGuidTail.substr(0, 13) + "\x70") + data)},
        {"extensible, compressed samples", Riff(Extensible(0x11, 1, 8000, 16) + data)},
        {"a block size that does not match the samples",
         Riff(Chunk("fmt ",
                    Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(24000, 4) + Le(3, 2) + Le(16, 2)) +
              data)},
        {"an AVI", "RIFF" + Le(100, 4) + "AVI LIST"},
        {"text", "1\n00:00:00,000 --> 00:00:05,000\n"},
        {"nothing", ""},
    };
    const std::string folder = MakeScratchFolder();
    for (const auto& c : cases) {
        const std::string path = folder + "talk.wav";
        WriteBytes(path, c.file);
        Received received = {};
        RecordingOutcome outcome = kRecordingStopped;
        // False hands the file on; outcome is then not checked, and no block may have reached the
        // consumer first.
        EXPECT_FALSE(ReadPlainWav(path.c_str(), Keep, &received, &outcome)) << c.what;
        EXPECT_EQ(received.blocks, 0) << c.what;
    }
}

// More than 16 MB of samples: every byte of the declared size counts.
TEST(PlainWav, ReadsADataSizeOfMoreThan16Megabytes) {
    const std::string path = MakeScratchFolder() + "large.wav";
    // 16,777,216 + 4,096 = 16,781,312 bytes, 8,390,656 mono 16-bit frames; each one must arrive.
    const size_t size = (1u << 24) + 4096;
    WriteBytes(path, Riff(Fmt(1, 1, 16000, 16) + Chunk("data", std::string(size, '\x22'))));
    Received received = {};
    RecordingOutcome outcome;
    ASSERT_TRUE(ReadPlainWav(path.c_str(), Keep, &received, &outcome));
    EXPECT_EQ(outcome, kRecordingDecoded);
    EXPECT_EQ(received.bytes.size(), size);
    EXPECT_TRUE(received.bytes == std::string(size, '\x22'));
}

// Counts its calls through context and asks to stop at the first block.
bool StopAtOnce(void* context, const SoundFormat*, const void*, size_t) {
    ++*(int*)context;
    return false;
}

TEST(PlainWav, HandsLongRecordingsInBlocksAndStopsWhenAsked) {
    const std::string path = MakeScratchFolder() + "long.wav";
    // 320,000 bytes are 160,000 frames, 10 s at 16 kHz; more than three blocks shows the data is
    // handed over in pieces.
    WriteBytes(path, Riff(Fmt(1, 1, 16000, 16) + Chunk("data", std::string(320000, '\x11'))));
    Received received = {};
    RecordingOutcome outcome;
    ASSERT_TRUE(ReadPlainWav(path.c_str(), Keep, &received, &outcome));
    EXPECT_EQ(outcome, kRecordingDecoded);
    EXPECT_EQ(received.bytes, std::string(320000, '\x11'));
    EXPECT_GT(received.blocks, 3);

    // The same file read again stops after one call and reports kRecordingStopped rather than
    // kRecordingDecoded.
    int calls = 0;
    ASSERT_TRUE(ReadPlainWav(path.c_str(), StopAtOnce, &calls, &outcome));
    EXPECT_EQ(outcome, kRecordingStopped);
    EXPECT_EQ(calls, 1);
}

}  // namespace
