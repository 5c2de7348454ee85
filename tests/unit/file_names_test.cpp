// Which dropped names are taken, and the subtitle name each one gets.
#include <gtest/gtest.h>

#include <string>

#include "convert/file_names.h"
#include "shared/globals.h"

namespace {

// The cases show that a name is taken when ".txt" or ".TXT" stands anywhere in it, even in a
// folder part or before another ending, while mixed case is refused.
TEST(FileNames, TakesNamesHoldingDotTxtInExactCase) {
    const struct {
        const char* path;
        bool taken;
    } cases[] = {
        {"memo.txt", true},
        {"MEMO.TXT", true},
        {"memo.txt.bak", true},
        {"C:\\my.txt\\memo.doc", true},
        {".txt", true},
        {"memo.Txt", false},
        {"memo.tXT", false},
        {"memo.srt", false},
        {"C:\\data\\memo", false},
        {"memotxt", false},
        {"memo.tx", false},
        {"memo.TX", false},
        {"memo.text", false},
        {"memo.TEXT", false},
        {"memo_txt", false},
        {"memo.txtx", true},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasTextFileName(c.path), c.taken) << c.path;
    }
}

// The last four bytes become ".srt" whatever they are, so "C:\my.txt\memo" loses "memo", and a
// name already ending in ".srt" comes out unchanged.
TEST(FileNames, ReplacesTheLastFourBytesWithSrt) {
    const struct {
        const char* source;
        const char* subtitle;
    } cases[] = {
        {"C:\\data\\talk.txt", "C:\\data\\talk.srt"},
        {"C:\\data\\a.txt.bak", "C:\\data\\a.txt.srt"},
        {"memo.TXT", "memo.srt"},
        {"memo.txt.srt", "memo.txt.srt"},
        {"C:\\my.txt\\memo", "C:\\my.txt\\.srt"},
        {".txt", ".srt"},
    };
    for (const auto& c : cases) {
        // Starting from "unset" makes any case where nothing gets written show.
        char subtitle[kPathBufferSize] = "unset";
        EXPECT_TRUE(DeriveSubtitlePath(c.source, subtitle, sizeof(subtitle))) << c.source;
        EXPECT_STREQ(subtitle, c.subtitle);
    }
}

TEST(FileNames, RefusesWhatDoesNotFit) {
    char subtitle[kPathBufferSize];
    // Fewer than four bytes leave nothing to replace.
    EXPECT_FALSE(DeriveSubtitlePath("abc", subtitle, sizeof(subtitle)));
    // Its kPathBufferSize - 1 bytes plus the terminating NUL fill the buffer exactly.
    const std::string longest = std::string(kPathBufferSize - 5, 'a') + ".txt";  // 259 bytes
    ASSERT_TRUE(DeriveSubtitlePath(longest.c_str(), subtitle, sizeof(subtitle)));
    EXPECT_EQ(std::string(subtitle), std::string(kPathBufferSize - 5, 'a') + ".srt");
    // One byte more leaves no room for the NUL, so the call refuses it.
    const std::string tooLong = "a" + longest;  // 260 bytes
    EXPECT_FALSE(DeriveSubtitlePath(tooLong.c_str(), subtitle, sizeof(subtitle)));
}

}  // namespace
