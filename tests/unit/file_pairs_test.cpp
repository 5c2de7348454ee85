// Which names are recordings, and which script each times.
#include <gtest/gtest.h>

#include <vector>

#include "cli/file_pairs.h"

namespace {

TEST(FilePairsTest, RecordingNames) {
    struct {
        const char* name;
        bool recording;
    } const cases[] = {
        {"talk.wav", true},      {"talk.MP3", true},       {"talk.m4a", true},
        {"talk.Aac", true},      {"talk.mp4", true},       {"talk.MOV", true},
        {"talk.mkv", true},      {"talk.webm", true},      {"dir/talk.WebM", true},
        {"talk.txt", false},     {"talk.mp4.txt", false},  {"talk.ogg", false},
        {"talk.mp44", false},    {"mp4", false},           {".mp4", true},
        {"dir.mp4/talk", false}, {"dir.mp4\\talk", false}, {"talk.wav.bak", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasRecordingName(c.name), c.recording) << c.name;
    }
}

TEST(FilePairsTest, SameName) {
    struct {
        const char* script;
        const char* recording;
        bool same;
    } const cases[] = {
        {"talk.txt", "talk.mp4", true},
        {"talk.TXT", "talk.WAV", true},           // endings in any letter case
        {"talk.txt", "Talk.wav", false},          // names exactly
        {"\x83\x41.txt", "\x83\x61.wav", false},  // ア and ヂ: a trail byte is no letter
        {"C:\\a\\talk.txt", "C:\\a\\talk.mp4", true},
        {"/a/talk.txt", "/b/talk.mp4", false},  // another folder
        {"talk.txt", "talks.mp4", false},
        {"talk.txt", "tal.mp4", false},
        {"talk.txt", "talk.txt.mp4", false},
        {"talk.txt.txt", "talk.txt.mp4", true},
        {"\x91\xe6\x31\x98\x62.txt", "\x91\xe6\x31\x98\x62.mp4", true},  // 第1話 in Shift-JIS
        {"\x91\xe6.txt", "\x91\xc6.mp4", false},  // bytes beyond ASCII are compared exactly
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRecordingOfScript(c.script, c.recording), c.same)
            << c.script << " " << c.recording;
    }
}

TEST(FilePairsTest, PairsInAnyOrder) {
    const char* const names[] = {"b.mp4",    "a.txt",     "b.txt",   "a.wav",
                                 "lone.mp3", "plain.txt", "memo.doc"};
    std::vector<long> pairs(7);
    PairFiles(names, 7, pairs.data());
    EXPECT_EQ(pairs, (std::vector<long>{2, 3, 0, 1, -1, -1, -1}));
}

// A recording of two scripts (named twice, or with endings in two letter cases) times both.
TEST(FilePairsTest, OneRecordingForTwoScripts) {
    const char* const names[] = {"a.txt", "a.TXT", "a.mp4", "A.txt"};
    std::vector<long> pairs(4);
    PairFiles(names, 4, pairs.data());
    EXPECT_EQ(pairs, (std::vector<long>{2, 2, 0, -1}));
}

// Two recordings of one script's name: the first named times it, wherever the script stands;
// the other has no script of its own.
TEST(FilePairsTest, TheFirstOfTwoRecordingsTimesTheScript) {
    const struct {
        std::vector<const char*> names;
        std::vector<long> pairs;
    } cases[] = {
        {{"a.txt", "a.wav", "a.mp4"}, {1, 0, -1}},
        {{"a.mp4", "a.txt", "a.wav"}, {1, 0, -1}},
        {{"a.wav", "a.mp4", "a.txt"}, {2, -1, 0}},
        {{"a.txt", "a.WAV", "a.wav", "b.txt", "b.wav"}, {1, 0, -1, 4, 3}},
    };
    for (const auto& c : cases) {
        std::vector<long> pairs(c.names.size());
        PairFiles(c.names.data(), c.names.size(), pairs.data());
        EXPECT_EQ(pairs, c.pairs) << c.names[0] << " " << c.names[1] << " " << c.names[2];
    }
}

}  // namespace
