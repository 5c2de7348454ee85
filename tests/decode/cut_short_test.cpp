// Telling a recording cut short from its header, and from the length its container declared.
#include <gtest/gtest.h>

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
