// Timing other than the fixed beat, through real files: headings with milliseconds, the
// entries and text bytes of a drop kept exactly, times that never go backwards, the first
// pass finding the very entries the writing pass writes, and nothing created when no timing
// is found. Every case checks that the source is byte-for-byte as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/entry_timing.h"
#include "convert/timed_conversion.h"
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

// The times of a list, asked for in order; past its end, the last.
struct ListTiming {
    std::vector<EntryTimes> times;
    std::vector<long long> asked;
    EntryTiming timing{this, TimesOf};

    static EntryTimes TimesOf(void* context, long long index) {
        ListTiming* list = static_cast<ListTiming*>(context);
        list->asked.push_back(index);
        return list
            ->times[index < static_cast<long long>(list->times.size()) ? index
                                                                       : list->times.size() - 1];
    }
};

// Every entry's text as the first pass hands it: its lines, each closed by "|".
struct EntryCollector {
    std::vector<std::string> entries;
    EntryTextSink sink{this, Begin, Add};

    static void Begin(void* context) {
        static_cast<EntryCollector*>(context)->entries.push_back("");
    }
    static void Add(void* context, const char* utf8, size_t length) {
        static_cast<EntryCollector*>(context)->entries.back() += std::string(utf8, length) + "|";
    }
};

class TimedConversionTest : public ScratchFolderTest {
   protected:
    // Converts `source` as memo.txt with the timing (NULL: none found), collecting the first
    // pass's entries; returns the subtitle's bytes, or kMissing. Checks the source unchanged.
    std::string Convert(const std::string& source, bool utf8, const EntryTiming* timing,
                        EntryCollector* collector, ConvertOutcome expected = kConverted) {
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "memo.srt";
        WriteBytes(sourcePath, source);
        TimedConversion timed;
        timed.utf8 = utf8;
        timed.conversion.from = kEncodingUnknown;
        timed.texts = &collector->sink;
        timed.findTiming = [](void* context) { return static_cast<const EntryTiming*>(context); };
        timed.context = const_cast<EntryTiming*>(timing);
        EXPECT_EQ(ConvertFileTimed(sourcePath.c_str(), subtitlePath.c_str(), &timed), expected);
        EXPECT_PRED_FORMAT2(SameBytes, source, ReadBytes(sourcePath)) << "the source was changed";
        return ReadBytes(subtitlePath);
    }
};

std::string MsHeading(const char* number, const char* start, const char* end) {
    return std::string(number) + "\r\n" + start + " --> " + end + "\r\n";
}

TEST_F(TimedConversionTest, HeadingsHaveMilliseconds) {
    ListTiming list;
    list.times = {{120, 1999}, {2082, 3723456}, {3723539, 360000001}};
    EntryCollector collector;
    const std::string subtitle = Convert("A\n" + kSjisMarker + "\nB\nC\n" + kSjisMarker + "\nD",
                                         false, &list.timing, &collector);
    // Marker mode: A, then B and C, then D.
    EXPECT_PRED_FORMAT2(SameBytes,
                        MsHeading("1", "00:00:00,120", "00:00:01,999") + "A\r\n\r\n" +
                            MsHeading("2", "00:00:02,082", "01:02:03,456") + "B\r\nC\r\n\r\n" +
                            MsHeading("3", "01:02:03,539", "100:00:00,001") + "D",
                        subtitle);
    EXPECT_EQ(list.asked, (std::vector<long long>{0, 1, 2}));
}

TEST_F(TimedConversionTest, TimesNeverGoBackwards) {
    ListTiming list;
    // The second starts before the first ends; the third ends before it starts.
    list.times = {{1000, 5000}, {4000, 6000}, {9000, 8000}};
    EntryCollector collector;
    const std::string subtitle = Convert("A\nB\nC\n", false, &list.timing, &collector);
    EXPECT_PRED_FORMAT2(SameBytes,
                        MsHeading("1", "00:00:01,000", "00:00:05,000") + "A\r\n\r\n" +
                            MsHeading("2", "00:00:05,000", "00:00:06,000") + "B\r\n\r\n" +
                            MsHeading("3", "00:00:09,000", "00:00:09,000") + "C\r\n\r\n",
                        subtitle);
}

TEST_F(TimedConversionTest, NoTimingCreatesAndTruncatesNothing) {
    EntryCollector collector;
    WriteBytes(folder_ + "memo.srt", "older");
    for (const bool utf8 : {false, true}) {
        EXPECT_EQ(Convert("A\nB\n", utf8, nullptr, &collector, kTimingFailed), "older");
    }
    std::remove((folder_ + "memo.srt").c_str());
    EXPECT_EQ(Convert("A\n", false, nullptr, &collector, kTimingFailed), kMissing);
}

// Sources that exercise every rule that makes entries: the first pass must find the same
// entries, with the same text, as the writing pass writes.
struct EntriesCase {
    const char* label;
    std::string source;
    bool utf8;
    std::vector<std::string> entries;  // each entry's lines, each closed by "|"
};

// The times of a fixed beat of 5 seconds, as a timing gives them.
EntryTimes FiveSecondBeat(void* /*context*/, long long index) {
    return EntryTimes{index * 5000, index * 5000 + 5000};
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
        EntryTiming beat = {nullptr, FiveSecondBeat};
        EntryCollector collector;
        const std::string timed = Convert(c.source, c.utf8, &beat, &collector);
        EXPECT_EQ(collector.entries, c.entries);
        // A timing of the fixed beat's own times writes what the fixed beat writes, byte for
        // byte, but for the headings' milliseconds, which it writes as ",000".
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "beat.srt";
        Utf8Conversion conversion;
        conversion.from = kEncodingUnknown;
        EXPECT_EQ(c.utf8
                      ? ConvertFileToUtf8(sourcePath.c_str(), subtitlePath.c_str(), 5, &conversion)
                      : ConvertFile(sourcePath.c_str(), subtitlePath.c_str(), 5),
                  kConverted);
        EXPECT_PRED_FORMAT2(SameBytes, ReadBytes(subtitlePath), timed);
    }
}

}  // namespace
