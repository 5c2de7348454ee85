// What is kept of an entry of several lines for timing it to a recording: the spoken lengths
// of its lines added up, with a pause at each line end between lines with something to say,
// and its first words cut at a whole character.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "timing/entry_weights.h"

namespace {

SpokenLength Length(double morae, int pauses, double before, double after) {
    SpokenLength length;
    memset(&length, 0, sizeof(length));
    length.morae = morae;
    length.innerPauses = pauses;
    length.moraeBeforeFirstPause = before;
    length.moraeAfterLastPause = after;
    return length;
}

TEST(EntryWeightsTest, LinesAddUp) {
    struct {
        const char* label;
        SpokenLength lines[3];
        int count;
        SpokenLength entry;
    } const cases[] = {
        {"one line", {Length(6, 1, 2, 4)}, 1, Length(6, 1, 2, 4)},
        {"two lines without marks",
         {Length(5, 0, 5, 5), Length(3, 0, 3, 3)},
         2,
         Length(8, 1, 5, 3)},
        {"marks inside both", {Length(6, 1, 2, 4), Length(7, 2, 1, 3)}, 2, Length(13, 4, 2, 3)},
        {"an empty line says nothing",
         {Length(0, 0, 0, 0), Length(4, 0, 4, 4), Length(0, 0, 0, 0)},
         3,
         Length(4, 0, 4, 4)},
        {"a line of punctuation alone",
         {Length(4, 0, 4, 4), Length(0, 0, 0, 0), Length(2, 0, 2, 2)},
         3,
         Length(6, 1, 4, 2)},
    };
    for (const auto& c : cases) {
        SpokenLength entry = Length(0, 0, 0, 0);
        for (int i = 0; i < c.count; ++i) {
            AddSpokenLine(&entry, &c.lines[i]);
        }
        EXPECT_EQ(entry.morae, c.entry.morae) << c.label;
        EXPECT_EQ(entry.innerPauses, c.entry.innerPauses) << c.label;
        EXPECT_EQ(entry.moraeBeforeFirstPause, c.entry.moraeBeforeFirstPause) << c.label;
        EXPECT_EQ(entry.moraeAfterLastPause, c.entry.moraeAfterLastPause) << c.label;
    }
}

TEST(EntryWeightsTest, FirstWords) {
    const std::string ascii60(60, 'a');
    // 22 hiragana あ of 3 bytes each: the 63 bytes of room hold 21 of them.
    std::string hiragana;
    for (int i = 0; i < 22; ++i) {
        hiragana += "\xe3\x81\x82";
    }
    struct {
        const char* label;
        std::string lines[2];
        int count;
        std::string words;
    } const cases[] = {
        {"one line", {"Hello"}, 1, "Hello"},
        {"lines joined by a space", {"Hello", "world"}, 2, "Hello world"},
        {"an empty line adds nothing", {"Hello", ""}, 2, "Hello"},
        {"cut to the room", {ascii60, "bcdef"}, 2, ascii60 + " bc"},
        {"never inside a character", {hiragana}, 1, hiragana.substr(0, 63)},
        {"never inside a character after a space", {ascii60, "\xe3\x81\x82"}, 2, ascii60 + " "},
    };
    for (const auto& c : cases) {
        FirstWords words;
        words.text[0] = '\0';
        for (int i = 0; i < c.count; ++i) {
            AddFirstWords(&words, c.lines[i].data(), c.lines[i].size());
        }
        EXPECT_EQ(std::string(words.text), c.words) << c.label;
    }
}

}  // namespace
