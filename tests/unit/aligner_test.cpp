// The alignment on frames made by hand: speech where the fixture says, pauses of digital
// quiet or of a noise floor between. Starts fall where speech begins, ends follow the timing
// rules, speech not in the script belongs to no entry, and what cannot be placed is flagged.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "align/aligner.h"

namespace {

struct Span {
    double from, to;     // seconds
    double quieter = 0;  // dB below the speech (a breath)
    int words = -1;      // the same words as the span of this index say (a retake), or -1
    bool music = false;  // a steady sound, no syllables
};

// Frames of a recording `seconds` long: speech that swings like syllables within each span,
// syllables of their own lengths and loudness (the same for spans that say the same words),
// `floorDb` elsewhere.
struct Recording {
    SoundFrames frames;
    explicit Recording(const std::vector<Span>& speech, double seconds, double floorDb = -70) {
        BeginSoundFrames(&frames);
        frames.count = (size_t)(seconds * kFramesPerSecond + 0.5);
        frames.capacity = frames.count;
        frames.loudness = (unsigned char*)malloc(frames.count + 1);
        std::vector<double> db(frames.count, floorDb);
        for (size_t k = 0; k < speech.size(); ++k) {
            const Span& s = speech[k];
            unsigned words = s.words >= 0 ? (unsigned)s.words : (unsigned)k;
            unsigned syllable = 0, at = 0;
            for (size_t i = (size_t)(s.from * kFramesPerSecond + 0.5);
                 i < s.to * kFramesPerSecond && i < frames.count; ++i) {
                unsigned n = (words * 7919u + syllable * 104729u) % 9973u;
                unsigned length = 7 + n % 7;
                double swing = cos(3.14159265 * at / length);
                db[i] = s.music ? -16.0 + (double)(i % 3)
                                : -30 + (16 - n % 5) * swing * swing - s.quieter;
                if (++at == length) {
                    at = 0;
                    ++syllable;
                }
            }
        }
        for (size_t i = 0; i < frames.count; ++i) {
            frames.loudness[i] = (unsigned char)((db[i] - kQuietestLoudnessDb) * 2);
        }
    }
    ~Recording() {
        FreeSoundFrames(&frames);
    }
};

// A text of clauses of these lengths in morae, a comma between each two.
SpokenLength Clauses(std::initializer_list<double> morae) {
    SpokenLength length;
    memset(&length, 0, sizeof length);
    for (double m : morae) {
        if (length.morae > 0) {
            length.markMorae[length.marks] = (float)length.morae;
            length.markKind[length.marks++] = kMarkComma;
            ++length.innerPauses;
            length.moraeAfterLastPause = 0;
        }
        length.morae += m;
        length.moraeAfterLastPause += m;
        if (length.innerPauses == 0) {
            length.moraeBeforeFirstPause = length.morae;
        }
    }
    return length;
}

SpokenLength Plain(double morae) {
    return Clauses({morae});
}

std::vector<AlignedEntry> Align(const Recording& r, const std::vector<SpokenLength>& lengths,
                                AlignOutcome expected = kAligned) {
    std::vector<AlignedEntry> entries(lengths.size() + 1);
    EXPECT_EQ(AlignEntries(&r.frames, lengths.data(), lengths.size(), entries.data()), expected);
    entries.pop_back();
    return entries;
}

// The rules every result keeps, whatever the input.
void ExpectRulesKept(const std::vector<AlignedEntry>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_LT(entries[i].startMs, entries[i].endMs) << "entry " << i + 1;
        if (i + 1 < entries.size()) {
            EXPECT_LE(entries[i].endMs, entries[i + 1].startMs - kGapMs) << "entry " << i + 1;
        }
    }
}

TEST(Aligner, StartsWhereSpeechBeginsAndEndsByTheRules) {
    const struct {
        const char* label;
        std::vector<Span> speech;
        std::vector<double> morae;
        std::vector<long long> starts, ends;
    } cases[] = {
        {"lines apart linger 0.5 s",
         {{1, 3}, {4, 6}, {7, 9}},
         {16, 16, 16},
         {1000, 4000, 7000},
         {3500, 6500, 9500}},
        {"a short pause: the end comes 83 ms before the next start",
         {{1, 3}, {3.4, 5.4}},
         {16, 16},
         {1000, 3400},
         {3317, 5900}},
        {"a short line lasts at least 5/6 s",
         {{1, 1.3}, {3, 5}},
         {2.4, 16},
         {1000, 3000},
         {1834, 5500}},
        {"... unless the next line starts sooner",
         {{1, 1.3}, {1.6, 3.6}},
         {2.4, 16},
         {1000, 1600},
         {1517, 4100}},
        {"lines of different lengths",
         {{0.5, 1.5}, {2.5, 6.5}, {7.2, 8.2}, {9, 12}},
         {8, 32, 8, 24},
         {500, 2500, 7200, 9000},
         {2000, 7000, 8700, 12500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recording r(c.speech, c.speech.back().to + 2);
        std::vector<SpokenLength> lengths;
        for (double m : c.morae) {
            lengths.push_back(Plain(m));
        }
        std::vector<AlignedEntry> entries = Align(r, lengths);
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_NEAR(entries[i].startMs, c.starts[i], 10) << "entry " << i + 1;
            EXPECT_NEAR(entries[i].endMs, c.ends[i], 10) << "entry " << i + 1;
            EXPECT_EQ(entries[i].doubt, (unsigned)kDoubtNone) << "entry " << i + 1;
            // Where the next entry leaves room, an entry shows for 5/6 s at the least.
            bool room =
                i + 1 == entries.size() || entries[i].endMs < entries[i + 1].startMs - kGapMs;
            if (room) {
                EXPECT_GE(6 * (entries[i].endMs - entries[i].startMs), 5000) << "entry " << i + 1;
            }
        }
        ExpectRulesKept(entries);
    }
}

TEST(Aligner, PlacesEachEntryOnItsOwnSpeechWhereverTheReaderPausesOrLeavesTheScript) {
    // Each case: what is said, the script's entries, and where each starts (-1: it was
    // never read, and must be doubted).
    const SpokenLength comma = Clauses({6, 10});  // はい、そうです。-like: a mark after 6 morae
    const struct {
        const char* label;
        std::vector<Span> speech;
        std::vector<SpokenLength> lengths;
        std::vector<long long> starts;
    } cases[] = {
        {"a pause at the mark does not split the line",
         {{1, 1.75}, {2.35, 3.6}, {4.6, 6.6}, {7.4, 9.4}},
         {comma, Plain(16), Plain(16)},
         {1000, 4600, 7400}},
        {"music before the first line",
         {{0.3, 8.3, 0, -1, true},
          {9.5, 11.5},
          {12.5, 14.5},
          {15.5, 17.5},
          {18.5, 20.5},
          {21.5, 23.5}},
         {Plain(16), Plain(16), Plain(16), Plain(16), Plain(16)},
         {9500, 12500, 15500, 18500, 21500}},
        {"a filler before a line",
         {{1, 3}, {3.8, 4.3}, {4.7, 6.7}, {7.5, 9.5}},
         {Plain(16), Plain(16), Plain(16)},
         {1000, 4700, 7500}},
        {"a cough between lines",
         {{1, 3}, {3.7, 3.9}, {4.5, 6.5}},
         {Plain(16), Plain(16)},
         {1000, 4500}},
        {"a breath just before a line",
         {{1, 3}, {4.0, 4.4, 25}, {4.5, 6.5}, {7.5, 9.5}},
         {Plain(16), Plain(16), Plain(16)},
         {1000, 4500, 7500}},
        {"a short first phrase, then a long pause, is the sentence's own",
         {{1, 3.5}, {4.5, 4.85}, {6.0, 9.0}, {9.8, 12.3}},
         {Plain(20), Clauses({3, 24}), Plain(20)},
         {1000, 4500, 9800}},
        {"a line never read",
         {{1, 3}, {3.8, 6.8}, {7.5, 9.0}, {9.8, 12.3}, {13, 15}},
         {Plain(16), Plain(24), Plain(20), Plain(12), Plain(20), Plain(16)},
         {1000, 3800, -1, 7500, 9800, 13000}},
        {"a line broken off after its first phrase and read again",
         {{1, 3}, {3.8, 4.4, 0, 2}, {5.4, 6.0}, {6.5, 8.5}, {9.3, 11.3}},
         {Plain(16), Clauses({5, 16}), Plain(16)},
         {1000, 5400, 9300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recording r(c.speech, c.speech.back().to + 2);
        std::vector<AlignedEntry> entries = Align(r, c.lengths);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (c.starts[i] < 0) {
                EXPECT_NE(entries[i].doubt, (unsigned)kDoubtNone) << "entry " << i + 1;
            } else {
                EXPECT_NEAR(entries[i].startMs, c.starts[i], 10) << "entry " << i + 1;
            }
        }
        ExpectRulesKept(entries);
    }
}

SpokenLength Empty() {
    return Clauses({0});
}

TEST(Aligner, AnEntryWithNoTextTakesNoSpeechAndSitsInThePauseUndoubted) {
    // Paragraphs: empty lines between, before and after the lines read.
    const std::vector<Span> speech = {{1, 3}, {4.2, 6.2}, {7.4, 9.4}, {10.4, 11.4}};
    const std::vector<SpokenLength> lengths = {Empty(), Plain(16), Empty(),  Plain(16), Empty(),
                                               Empty(), Plain(16), Plain(8), Empty()};
    const long long starts[] = {-1, 1000, -1, 4200, -1, -1, 7400, 10400, -1};
    Recording r(speech, 13);
    std::vector<AlignedEntry> entries = Align(r, lengths);
    long long speechBefore = 0;
    size_t read = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (starts[i] >= 0) {
            EXPECT_NEAR(entries[i].startMs, starts[i], 10) << "entry " << i + 1;
            speechBefore = (long long)(speech[read++].to * 1000);
            continue;
        }
        EXPECT_EQ(entries[i].doubt, (unsigned)kDoubtNone) << "entry " << i + 1;
        EXPECT_GE(entries[i].startMs, speechBefore) << "entry " << i + 1;
        if (read < speech.size()) {
            EXPECT_LE(entries[i].endMs, (long long)(speech[read].from * 1000)) << "entry " << i + 1;
        }
    }
    ExpectRulesKept(entries);
}

TEST(Aligner, NamesTheOutcomeWhenThereIsNothingToAlign) {
    std::vector<SpokenLength> two = {Plain(8), Plain(8)};
    const struct {
        const char* label;
        std::vector<Span> speech;
        double seconds;
        double floorDb;
        size_t entries;
        AlignOutcome outcome;
    } cases[] = {
        {"digital silence", {}, 30, -100, 2, kAlignNoSpeech},
        {"a steady hiss", {}, 30, -45, 2, kAlignNoSpeech},
        {"no frames at all", {}, 0, -100, 2, kAlignNoSpeech},
        {"no entries", {{1, 3}}, 5, -70, 0, kAlignNoEntries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recording r(c.speech, c.seconds, c.floorDb);
        AlignedEntry entries[2];
        EXPECT_EQ(AlignEntries(&r.frames, two.data(), c.entries, entries), c.outcome);
    }
}

TEST(Aligner, PlacesEveryEntryAndFlagsThoseItCouldNotPlace) {
    const struct {
        const char* label;
        std::vector<Span> speech;
        size_t entries;
        size_t flaggedAtLeast;
        size_t squeezedAtLeast;
    } cases[] = {
        {"six lines, speech for one", {{1, 3}}, 6, 5, 5},
        {"three lines, speech for two at the very end", {{10, 12}, {12.5, 14.5}}, 3, 1, 1},
        {"two lines run together with no pause", {{1, 5}, {6, 8}}, 3, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recording r(c.speech, c.speech.back().to);  // no room after the last speech
        std::vector<SpokenLength> lengths(c.entries, Plain(16));
        std::vector<AlignedEntry> entries = Align(r, lengths);
        size_t flagged = 0, squeezed = 0;
        for (const AlignedEntry& e : entries) {
            flagged += e.doubt != kDoubtNone;
            squeezed += (e.doubt & kDoubtSqueezed) != 0;
        }
        EXPECT_GE(flagged, c.flaggedAtLeast);
        EXPECT_GE(squeezed, c.squeezedAtLeast);
        ExpectRulesKept(entries);
    }
}

TEST(Aligner, FlagsEveryEntryItMayHaveShiftedWhenCommasPauseLongerThanLines) {
    // Ten lines read with a long pause at the comma and a short one between lines: shifting
    // every entry by a clause fits the pauses as well. Whatever the alignment chooses, no
    // entry may start wrong unflagged.
    std::vector<Span> speech;
    std::vector<double> truth;
    std::vector<SpokenLength> lengths;
    double t = 1.0;
    for (int i = 0; i < 10; ++i) {
        double head = i % 2 ? 0.6 : 0.9, tail = i % 3 ? 1.8 : 1.5;
        truth.push_back(t);
        speech.push_back({t, t + head});
        t += head + 0.8;
        speech.push_back({t, t + tail});
        t += tail + 0.3;
        lengths.push_back(Clauses({8 * head, 8 * tail}));
    }
    Recording r(speech, t + 1);
    std::vector<AlignedEntry> entries = Align(r, lengths);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (llabs(entries[i].startMs - (long long)(truth[i] * 1000 + 0.5)) > 250) {
            EXPECT_NE(entries[i].doubt, (unsigned)kDoubtNone) << "entry " << i + 1;
        }
    }
    ExpectRulesKept(entries);
}

TEST(Aligner, FindsEveryLineOfALongVariedNarrationOverNoise) {
    // 300 lines of 1 to 6 s with pauses of 0.35 to 1.5 s, a faint floor, text lengths off by
    // up to 15% either way: starts within a frame, nothing flagged, every rule kept.
    std::vector<Span> speech;
    std::vector<SpokenLength> lengths;
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000 / 1000.0;
    };
    double t = 2.0;
    for (int i = 0; i < 300; ++i) {
        // Whole frames, so that where speech begins is exact.
        double length = (100 + (int)(500 * next())) / 100.0;
        speech.push_back({t, t + length});
        lengths.push_back(Plain(8 * length * (0.85 + 0.3 * next())));
        t += length + (35 + (int)(115 * next())) / 100.0;
    }
    Recording r(speech, t + 1, -55);
    std::vector<AlignedEntry> entries = Align(r, lengths);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_NEAR(entries[i].startMs, speech[i].from * 1000, 10) << "entry " << i + 1;
        EXPECT_EQ(entries[i].doubt, (unsigned)kDoubtNone) << "entry " << i + 1;
    }
    ExpectRulesKept(entries);
}

// Two entries with no speech of their own in the 0.3 s between two spoken ones. They share
// that room (108 ms each from 3.083 s); then each start must leave the entry before it
// kTightestMs and the gap, which moves the second and the spoken one after it later: both
// squeezed, and for that reason alone. The first, with its own speech and a clear pause after
// it, is not in doubt. Every entry still shows at least kTightestMs.
TEST(Aligner, SqueezedEntriesKeepTheirShortestShowingAndTheGap) {
    Recording r({{1, 3}, {3.3, 5.3}}, 7.3);
    std::vector<AlignedEntry> entries = Align(r, {Plain(16), Plain(1), Plain(1), Plain(16)});
    const long long starts[] = {1000, 3083, 3266, 3449};
    const long long ends[] = {3000, 3183, 3366, 5800};
    const unsigned doubts[] = {kDoubtNone, kDoubtSqueezed, kDoubtSqueezed, kDoubtSqueezed};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].startMs, starts[i]) << "entry " << i + 1;
        EXPECT_EQ(entries[i].endMs, ends[i]) << "entry " << i + 1;
        EXPECT_EQ(entries[i].doubt, doubts[i]) << "entry " << i + 1;
        EXPECT_GE(entries[i].endMs - entries[i].startMs, kTightestMs) << "entry " << i + 1;
    }
    ExpectRulesKept(entries);
}

// Nine lines of the same text, each read in 2 s with a clear pause after it, but for the fifth:
// spoken far faster or far slower than its text (less than half or more than twice its time),
// it alone is in doubt; less far off, none is.
TEST(Aligner, DoubtsAnEntrySpokenFarFasterOrSlowerThanItsText) {
    const struct {
        const char* label;
        double fifth;  // seconds
        bool doubted;
    } cases[] = {
        {"far faster", 0.9, true},
        {"far slower", 4.5, true},
        {"nearly twice as fast", 1.1, false},
        {"three quarters slower", 3.5, false},
        {"a little faster", 1.6, false},
        {"a little slower", 2.6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Span> speech;
        double t = 1;
        for (int i = 0; i < 9; ++i) {
            const double length = i == 4 ? c.fifth : 2;
            speech.push_back({t, t + length});
            t += length + 1;
        }
        Recording r(speech, t + 1);
        std::vector<AlignedEntry> entries = Align(r, std::vector<SpokenLength>(9, Plain(16)));
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_NEAR(entries[i].startMs, speech[i].from * 1000, 10) << "entry " << i + 1;
            EXPECT_EQ(entries[i].doubt,
                      i == 4 && c.doubted ? (unsigned)kDoubtWeak : (unsigned)kDoubtNone)
                << "entry " << i + 1;
        }
    }
}

// Entries read far too slowly at two places: the one entry between them is in doubt too; two
// or more between are not.
TEST(Aligner, DoubtSpreadsOverOneOrTwoEntriesBetween) {
    const struct {
        std::vector<size_t> slow;  // entry numbers
        std::vector<size_t> doubted;
    } cases[] = {
        {{3, 4}, {3, 4}},
        {{3, 5}, {3, 4, 5}},
        {{3, 6}, {3, 6}},
        {{3, 7}, {3, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slow entries " + std::to_string(c.slow[0]) + " and " +
                     std::to_string(c.slow[1]));
        std::vector<Span> speech;
        double t = 1;
        for (size_t number = 1; number <= 12; ++number) {
            const double length = number == c.slow[0] || number == c.slow[1] ? 4.5 : 2;
            speech.push_back({t, t + length});
            t += length + 1;
        }
        Recording r(speech, t + 1);
        std::vector<AlignedEntry> entries = Align(r, std::vector<SpokenLength>(12, Plain(16)));
        for (size_t number = 1; number <= entries.size(); ++number) {
            const bool doubted =
                std::find(c.doubted.begin(), c.doubted.end(), number) != c.doubted.end();
            EXPECT_EQ(entries[number - 1].doubt,
                      doubted ? (unsigned)kDoubtWeak : (unsigned)kDoubtNone)
                << "entry " << number;
        }
    }
}

// Two short lines after the last speech, with none of their own: they follow it one after
// another, each as long as the shortest entry, a gap apart.
TEST(Aligner, LinesAfterTheLastSpeechFollowItAtTheShortestLength) {
    Recording r({{1, 3}, {4, 6}}, 12);
    std::vector<AlignedEntry> entries = Align(r, {Plain(16), Plain(16), Plain(1), Plain(1)});
    const long long starts[] = {1000, 4000, 6083, 7000};
    const long long ends[] = {3500, 6000, 6917, 7834};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].startMs, starts[i]) << "entry " << i + 1;
        EXPECT_EQ(entries[i].endMs, ends[i]) << "entry " << i + 1;
    }
    ExpectRulesKept(entries);
}

// Lines with a comma, read with a pause at it, the third's pause far from where its mark
// stands: it still starts where its speech begins, and no line is in doubt. Only a first
// clause as short as a filler may be taken for speech of no line: then the third line starts
// late, and it alone is in doubt.
TEST(Aligner, PlacesALineWhosePauseIsFarFromItsMark) {
    const SpokenLength comma = Clauses({6, 10});
    const struct {
        const char* label;
        double head, tail;  // seconds, of the third line
        std::vector<unsigned> doubts;
    } cases[] = {
        {"as its text says", 0.75, 1.25, {0, 0, 0, 0, 0}},
        {"a long first clause", 1.2, 1.25, {0, 0, 0, 0, 0}},
        {"a long first clause and a short last one", 1.2, 0.7, {0, 0, 0, 0, 0}},
        {"a first clause of nearly the whole line", 1.7, 0.3, {0, 0, 0, 0, 0}},
        {"a first clause as short as a filler", 0.3, 1.7, {0, 0, kDoubtWeak, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Span> speech;
        double t = 1;
        for (int i = 0; i < 5; ++i) {
            const double head = i == 2 ? c.head : 0.75, tail = i == 2 ? c.tail : 1.25;
            speech.push_back({t, t + head});
            speech.push_back({t + head + 0.6, t + head + 0.6 + tail});
            t += head + 0.6 + tail + 1;
        }
        Recording r(speech, t + 1);
        std::vector<AlignedEntry> entries = Align(r, std::vector<SpokenLength>(5, comma));
        for (size_t i = 0; i < entries.size(); ++i) {
            if (c.doubts[i] == kDoubtNone) {
                EXPECT_NEAR(entries[i].startMs, speech[2 * i].from * 1000, 10) << "entry " << i + 1;
            }
            EXPECT_EQ(entries[i].doubt, c.doubts[i]) << "entry " << i + 1;
        }
        ExpectRulesKept(entries);
    }
}

// Speech not in the script after the third of five lines of 2 s, each a second apart. Four
// seconds of it, 50 ms after the line: like no line, it belongs to none, and no line is in
// doubt. Two seconds 50 ms after: the line may have taken it, with no pause to tell, and it is
// in doubt. Two seconds a second after, like every line: which of six runs is not in the
// script the recording cannot tell, and every line is in doubt.
TEST(Aligner, DoubtsLinesWhereSpeechNotInTheScriptCouldBeTheirs) {
    const struct {
        const char* label;
        double after, seconds;  // the speech not in the script: its pause before, its length
        std::vector<long long> starts;
        std::vector<unsigned> doubts;
    } cases[] = {
        {"four seconds with no pause", 0.05, 4, {1000, 4000, 7000, 14050, 17050}, {0, 0, 0, 0, 0}},
        {"two seconds with no pause",
         0.05,
         2,
         {1000, 4000, 7000, 12050, 15050},
         {0, 0, kDoubtWeak, 0, 0}},
        {"two seconds after a pause, like a line",
         1,
         2,
         {1000, 4000, 7000, 13000, 16000},
         {kDoubtWeak, kDoubtWeak, kDoubtWeak, kDoubtWeak, kDoubtWeak}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Span> speech;
        double t = 1;
        for (int i = 0; i < 5; ++i) {
            speech.push_back({t, t + 2});
            t += 2;
            if (i == 2) {
                speech.push_back({t + c.after, t + c.after + c.seconds});
                t += c.after + c.seconds;
            }
            t += 1;
        }
        Recording r(speech, t + 1);
        std::vector<AlignedEntry> entries = Align(r, std::vector<SpokenLength>(5, Plain(16)));
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_NEAR(entries[i].startMs, c.starts[i], 10) << "entry " << i + 1;
            EXPECT_EQ(entries[i].doubt, c.doubts[i]) << "entry " << i + 1;
        }
        ExpectRulesKept(entries);
    }
}

}  // namespace
