// Telling a recording cut short from its header, and from the length its container declared.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "decode/cut_short.h"

namespace {

std::string RiffHeader(unsigned size) {
    std::string header = "RIFF";
    for (int i = 0; i < 4; ++i) {
        header += (char)(size >> (8 * i) & 0xFF);
    }
    return header + "WAVE";
}

TEST(CutShort, ByTheRiffHeader) {
    const struct {
        std::string start;
        uint64_t fileSize;
        bool cut;
    } cases[] = {
        {RiffHeader(1000 - 8), 1000, false},  // whole
        {RiffHeader(1000 - 8), 5000, false},  // more behind it, as some recorders leave
        {RiffHeader(1001 - 8), 1000, false},  // the last pad byte missing
        {RiffHeader(1002 - 8), 1000, true},
        {RiffHeader(88200044 - 8), 200000, true},
        {RiffHeader(0), 200000, false},  // never finished: declares nothing
        {RiffHeader(0xFFFFFFFFu), 200000, false},
        {"RIFX" + RiffHeader(5000).substr(4), 100, false},  // not a RIFF of ours
        {RiffHeader(5000).substr(0, 7), 7, false},          // too short to declare anything
        {"", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RiffCutShort((const unsigned char*)c.start.data(), c.start.size(), c.fileSize),
                  c.cut)
            << c.fileSize;
    }
}

// The first bytes of a Layer III frame: b1 and b3 carry the version and the channel mode,
// and a header with the stream's byte count follows the side information at xingAt.
std::string Mp3Frame(unsigned char b1, unsigned char b3, size_t xingAt, const char* kind,
                     uint32_t flags, uint32_t bytes) {
    std::string frame = {'\xFF', (char)b1, '\x90', (char)b3};
    frame.resize(xingAt, '\0');
    auto be32 = [&frame](uint32_t value) {
        for (int i = 3; i >= 0; --i) {
            frame += (char)(value >> (8 * i) & 0xFF);
        }
    };
    frame += kind;
    if (strcmp(kind, "VBRI") == 0) {
        frame += std::string(6, '\0');
        be32(bytes);
        be32(100);
    } else {
        be32(flags);
        if (flags & 1) {
            be32(100);  // frames
        }
        be32(bytes);
    }
    return frame + std::string(16, '\0');
}

TEST(CutShort, ByTheMp3Header) {
    const struct {
        const char* what;
        std::string frame;
        uint64_t frameStart;
        uint64_t fileSize;
        bool cut;
    } cases[] = {
        {"MPEG-1 stereo, whole", Mp3Frame(0xFB, 0x44, 36, "Info", 0xF, 40000), 45, 40045, false},
        {"with an ID3v1 tag behind", Mp3Frame(0xFB, 0x44, 36, "Info", 0xF, 40000), 45, 40173,
         false},
        {"MPEG-1 stereo, cut", Mp3Frame(0xFB, 0x44, 36, "Info", 0xF, 40000), 45, 20000, true},
        {"the last frame short", Mp3Frame(0xFB, 0x44, 36, "Xing", 0xF, 40000), 0, 39700, false},
        {"MPEG-1 mono, cut", Mp3Frame(0xFB, 0xC4, 21, "Xing", 0x3, 40000), 0, 20000, true},
        {"MPEG-2 stereo, cut", Mp3Frame(0xF3, 0x44, 21, "Xing", 0x2, 40000), 0, 20000, true},
        {"MPEG-2 mono, cut", Mp3Frame(0xF3, 0xC4, 13, "Info", 0x3, 40000), 0, 20000, true},
        {"no byte count", Mp3Frame(0xFB, 0x44, 36, "Info", 0x1, 40000), 0, 20000, false},
        {"VBRI, cut", Mp3Frame(0xFB, 0x44, 36, "VBRI", 0, 40000), 0, 20000, true},
        {"the header where mono would have it", Mp3Frame(0xFB, 0x44, 21, "Info", 0xF, 40000), 0,
         20000, false},
        {"Layer II", Mp3Frame(0xFD, 0x44, 36, "Info", 0xF, 40000), 0, 20000, false},
        {"no frame", "ID3" + Mp3Frame(0xFB, 0x44, 36, "Info", 0xF, 40000), 0, 20000, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mp3CutShort((const unsigned char*)c.frame.data(), c.frame.size(), c.frameStart,
                              c.fileSize),
                  c.cut)
            << c.what;
    }
}

TEST(CutShort, ByTheDeclaredLength) {
    const struct {
        int64_t decoded;
        int64_t declared;
        int rate;
        bool cut;
    } cases[] = {
        {110250, 110250, 44100, false},
        {111744, 110250, 44100, false},  // a decoder's padding
        {108000, 110250, 44100, false},  // a tenth of a second short at most
        {105000, 110250, 44100, true},
        {42240000, 42300000, 16000, false},  // 4 s short of 44 minutes: within 1%
        {41000000, 42300000, 16000, true},
        {50000, 110250, 44100, true},
        {0, 110250, 44100, true},
        {50000, 0, 44100, false},  // declares nothing
        {50000, -1, 44100, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodedCutShort(c.decoded, c.declared, c.rate), c.cut)
            << c.decoded << " of " << c.declared;
    }
}

}  // namespace
