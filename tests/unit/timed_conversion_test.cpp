// Timing other than the fixed beat, through real files and the one EntryTimer seam: headings
// with milliseconds, the entries and text bytes of a drop kept exactly, times that never go
// backwards, the first pass finding the very entries the writing pass writes, and nothing
// created when no timing is found. Every case checks that the source is byte-for-byte as it
// was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/entry_headings.h"
#include "convert_fixture.h"
#include "same_bytes.h"
#include "test_files.h"

namespace {

// "<<改行>>" in each encoding, written out by hand.
const std::string kSjisMarker = "<<\x89\xfc\x8d\x73>>";
const std::string kUtf8Marker = "<<\xe6\x94\xb9\xe8\xa1\x8c>>";
const std::string kUtf8Hyo = "\xe8\xa1\xa8";  // 表
const std::string kSjisHyo = "\x95\x5c";

TEST(FormatMillisecondsTest, FieldsAndHours) {
    struct {
        long long ms;
        const char* text;
    } const cases[] = {
        {0, "00:00:00,000"},       {62345, "00:01:02,345"},      {3599999, "00:59:59,999"},
        {3600000, "01:00:00,000"}, {360000001, "100:00:00,001"}, {-5, "00:00:00,000"},
    };
    for (const auto& c : cases) {
        char out[kClockTextBytes];
        const size_t length = FormatMilliseconds(c.ms, out);
        EXPECT_EQ(std::string(out, length), c.text) << c.ms;
    }
}

// A timer that collects every entry's text as the first pass hands it (its lines, each closed
// by "|"), finds times only when it has some, and gives those of a list, asked for in order;
// past its end, the last.
struct ListTimer {
    std::vector<EntryTimes> times;
    std::vector<long long> asked;
    std::vector<std::string> entries;
    int finished = 0;
    EntryTimer timer{this, Begin, Add, Finish, TimesOf};

    static void Begin(void* context) {
        static_cast<ListTimer*>(context)->entries.push_back("");
    }
    static void Add(void* context, const char* utf8, size_t length) {
        static_cast<ListTimer*>(context)->entries.back() += std::string(utf8, length) + "|";
    }
    static bool Finish(void* context) {
        ListTimer* list = static_cast<ListTimer*>(context);
        list->finished += 1;
        return !list->times.empty();
    }
    static EntryTimes TimesOf(void* context, long long index) {
        ListTimer* list = static_cast<ListTimer*>(context);
        list->asked.push_back(index);
        return list
            ->times[index < static_cast<long long>(list->times.size()) ? index
                                                                       : list->times.size() - 1];
    }
};

class TimedConversionTest : public ScratchFolderTest {
   protected:
    // Converts `source` as memo.txt with the timer (which finds no times when it has none),
    // collecting the first pass's entries; returns the subtitle's bytes, or kMissing. Checks
    // that the timer was asked to finish once, and the source unchanged.
    std::string Convert(const std::string& source, bool utf8, ListTimer* list,
                        ConvertOutcome expected = kConverted) {
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "memo.srt";
        WriteBytes(sourcePath, source);
        SourceDecoding decoding;
        decoding.from = kEncodingUnknown;
        list->finished = 0;
        EXPECT_EQ(ConvertFileTimed(sourcePath.c_str(), subtitlePath.c_str(), utf8, &decoding,
                                   &list->timer),
                  expected);
        EXPECT_EQ(list->finished, 1);
        EXPECT_PRED_FORMAT2(SameBytes, source, ReadBytes(sourcePath)) << "the source was changed";
        return ReadBytes(subtitlePath);
    }
};

std::string MsHeading(const char* number, const char* start, const char* end) {
    return std::string(number) + "\r\n" + start + " --> " + end + "\r\n";
}

TEST_F(TimedConversionTest, HeadingsHaveMilliseconds) {
    ListTimer list;
    list.times = {{120, 1999}, {2082, 3723456}, {3723539, 360000001}};
    const std::string subtitle =
        Convert("A\n" + kSjisMarker + "\nB\nC\n" + kSjisMarker + "\nD", false, &list);
    // Marker mode: A, then B and C, then D.
    EXPECT_PRED_FORMAT2(SameBytes,
                        MsHeading("1", "00:00:00,120", "00:00:01,999") + "A\r\n\r\n" +
                            MsHeading("2", "00:00:02,082", "01:02:03,456") + "B\r\nC\r\n\r\n" +
                            MsHeading("3", "01:02:03,539", "100:00:00,001") + "D",
                        subtitle);
    EXPECT_EQ(list.asked, (std::vector<long long>{0, 1, 2}));
}

TEST_F(TimedConversionTest, TimesNeverGoBackwards) {
    ListTimer list;
    // The second starts before the first ends; the third ends before it starts.
    list.times = {{1000, 5000}, {4000, 6000}, {9000, 8000}};
    const std::string subtitle = Convert("A\nB\nC\n", false, &list);
    EXPECT_PRED_FORMAT2(SameBytes,
                        MsHeading("1", "00:00:01,000", "00:00:05,000") + "A\r\n\r\n" +
                            MsHeading("2", "00:00:05,000", "00:00:06,000") + "B\r\n\r\n" +
                            MsHeading("3", "00:00:09,000", "00:00:09,000") + "C\r\n\r\n",
                        subtitle);
}

TEST_F(TimedConversionTest, NoTimingCreatesAndTruncatesNothing) {
    ListTimer none;
    WriteBytes(folder_ + "memo.srt", "older");
    for (const bool utf8 : {false, true}) {
        EXPECT_EQ(Convert("A\nB\n", utf8, &none, kTimingFailed), "older");
    }
    std::remove((folder_ + "memo.srt").c_str());
    EXPECT_EQ(Convert("A\n", false, &none, kTimingFailed), kMissing);
}

// Sources that exercise every rule that makes entries: the first pass must find the same
// entries, with the same text, as the writing pass writes.
struct EntriesCase {
    const char* label;
    std::string source;
    bool utf8;
    std::vector<std::string> entries;  // each entry's lines, each closed by "|"
};

// The times of a fixed beat of 5 seconds, as a timer gives them, for as many entries as any
// case has.
std::vector<EntryTimes> FiveSecondBeat() {
    std::vector<EntryTimes> times;
    for (long long index = 0; index < 8; ++index) {
        times.push_back(EntryTimes{index * 5000, index * 5000 + 5000});
    }
    return times;
}

TEST_F(TimedConversionTest, FirstPassFindsTheWrittenEntries) {
    const std::string a9999(9999, 'a');
    // A UTF-8 line whose 9,999th byte falls inside 表: a drop cuts the bytes there, --utf-8
    // cuts before the character.
    const std::string split = std::string(9998, 'b') + kUtf8Hyo + "c\n";
    const EntriesCase cases[] = {
        {"lines", "A\r\n\r\nB", false, {"A|", "|", "B|"}},
        {"marker groups",
         "A\n" + kSjisMarker + "\nB\nC\n" + kSjisMarker + "\n",
         false,
         {"A|", "B|C|"}},
        {"doubled marker is text",
         "A\n" + kSjisMarker + "\n" + kSjisMarker + "\nB\n",
         false,
         {"A|", kUtf8Marker + "|B|"}},
        {"utf-8 marker in utf-8",
         "A\n" + kUtf8Marker + "\n" + kUtf8Hyo + "\n",
         true,
         {"A|", kUtf8Hyo + "|"}},
        {"utf-8 marker is text when bytes are kept",
         "A\n" + kUtf8Marker + "\nB\n",
         false,
         {"A|", kUtf8Marker + "|", "B|"}},
        {"9,999-byte pieces", a9999 + "\n", false, {a9999 + "|", "|"}},
        {"pieces cut inside a character",
         split,
         false,
         {std::string(9998, 'b') + "\xef\xbf\xbd|",
          "\xef\xbf\xbd\xef\xbf\xbd"
          "c|"}},
        {"pieces never cut a character in utf-8",
         split,
         true,
         {std::string(9998, 'b') + "|", kUtf8Hyo + "c|"}},
        {"nul ends a line's text", std::string("A\0B\nC\n", 6), false, {"A|", "C|"}},
        {"0x1a ends the text",
         "A\n\x1a"
         "B\n",
         true,
         {"A|"}},
        {"byte-order mark is text when bytes are kept",
         "\xef\xbb\xbf"
         "A\n",
         false,
         {"\xef\xbb\xbf"
          "A|"}},
        {"byte-order mark is no text in utf-8",
         "\xef\xbb\xbf"
         "A\n",
         true,
         {"A|"}},
        {"shift-jis decoded", kSjisHyo + "\n", true, {kUtf8Hyo + "|"}},
        {"shift-jis decoded when bytes are kept", kSjisHyo + "\n", false, {kUtf8Hyo + "|"}},
        {"empty", "", false, {}},
    };
    for (const EntriesCase& c : cases) {
        SCOPED_TRACE(c.label);
        ListTimer beat;
        beat.times = FiveSecondBeat();
        const std::string timed = Convert(c.source, c.utf8, &beat);
        EXPECT_EQ(beat.entries, c.entries);
        // A timing of the fixed beat's own times writes what the fixed beat writes, byte for
        // byte, but for the headings' milliseconds, which it writes as ",000".
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "beat.srt";
        SourceDecoding decoding;
        decoding.from = kEncodingUnknown;
        EXPECT_EQ(c.utf8 ? ConvertFileToUtf8(sourcePath.c_str(), subtitlePath.c_str(), 5, &decoding)
                         : ConvertFile(sourcePath.c_str(), subtitlePath.c_str(), 5),
                  kConverted);
        EXPECT_PRED_FORMAT2(SameBytes, ReadBytes(subtitlePath), timed);
    }
}

}  // namespace
