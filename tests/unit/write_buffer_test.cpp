// The subtitle file's write buffer at its edges: a heading, a line end or a line that ends
// exactly where the buffer is full, one byte before or one byte past it; subtitles of the
// buffer's size and one byte more; in each way a conversion writes a line (bytes kept,
// Shift-JIS decoded, UTF-8 copied, UTF-8 repaired). And a failed write, after which the next
// file still converts whole. Expected bytes are built beside each source, never by the code
// under test, and every source is checked unchanged.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/writer_thread.h"
#include "convert/convert.h"
#include "convert/subtitle_writer.h"
#include "convert_fixture.h"
#include "same_bytes.h"
#include "test_files.h"

namespace {

const size_t T = kSubtitleBufferBytes;
const std::string kFffd = "\xef\xbf\xbd";     // U+FFFD
const std::string kUtf8Hyo = "\xe8\xa1\xa8";  // 表
// "<<改行>>" in each encoding.
const std::string kSjisMarker = "<<\x89\xfc\x8d\x73>>";
const std::string kUtf8Marker = "<<\xe6\x94\xb9\xe8\xa1\x8c>>";

// Half-width katakana: the byte 0xA1 + k in Shift-JIS is U+FF61 + k, three bytes in UTF-8.
std::string HalfWidthKatakanaUtf8(unsigned char byte) {
    const unsigned int codePoint = 0xFF61 + (byte - 0xA1);
    const char utf8[3] = {static_cast<char>(0xE0 | (codePoint >> 12)),
                          static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (codePoint & 0x3F))};
    return std::string(utf8, 3);
}

// The ways a conversion writes a line of text.
enum Way {
    kKept,          // ConvertFile: the bytes as they are
    kKeptInGroups,  // the same, each line a group closed by a marker line
    kDecoded,       // --utf-8 from Shift-JIS with half-width katakana: three bytes for one
    kDecodedInGroups,
    kCopied,  // --utf-8 from valid UTF-8: the bytes as they are
    kCopiedInGroups,
    kRepaired,  // --utf-8 from UTF-8 with stray bytes 0x80, each one U+FFFD
};

const struct {
    Way way;
    const char* label;
} kWays[] = {
    {kKept, "kept"},         {kKeptInGroups, "kept, in groups"},
    {kDecoded, "decoded"},   {kDecodedInGroups, "decoded, in groups"},
    {kCopied, "copied"},     {kCopiedInGroups, "copied, in groups"},
    {kRepaired, "repaired"},
};

bool ToUtf8(Way way) {
    return way != kKept && way != kKeptInGroups;
}

// A script written in one way and the subtitle it gives at 5 seconds.
struct Script {
    Way way;
    EntryPerLine lines;
    long long firstBad = -1;  // the file offset of the first byte written as U+FFFD
    int made = 0;             // lines made so far, so that no two texts are alike

    explicit Script(Way w) : way(w) {}

    // One entry of the text whose source bytes are `text` and whose subtitle bytes `written`.
    void Entry(const std::string& text, const std::string& written) {
        std::string line = text + "\r\n";
        if (way == kKeptInGroups || way == kDecodedInGroups) {
            line += kSjisMarker + "\n";
        } else if (way == kCopiedInGroups) {
            line += kUtf8Marker + "\n";
        }
        lines.Add(line, written + "\r\n\r\n");
    }

    // A line of `units` source bytes of the way's own kind (katakana, 表 for three, a stray
    // byte), after a count in ASCII so that no two lines are alike, unless `pure`: its text
    // and what it becomes. A pure line of single bytes becomes three times as long, leaving
    // no room to spare where it is decoded.
    void Make(size_t units, std::string* text, std::string* written, bool pure = false) {
        *text = pure ? std::string() : std::to_string(made) + ":";
        ++made;
        *written = *text;
        for (size_t i = 0; i < units; ++i) {
            const unsigned char katakana = static_cast<unsigned char>(0xA1 + (i + made) % 63);
            switch (way) {
                case kKept:
                case kKeptInGroups:
                    *text += static_cast<char>('a' + (i + made) % 26);
                    *written += text->back();
                    break;
                case kDecoded:
                case kDecodedInGroups:
                    *text += static_cast<char>(katakana);
                    *written += HalfWidthKatakanaUtf8(katakana);
                    break;
                case kCopied:
                case kCopiedInGroups:
                    if (i % 3 == 2) {
                        *text += kUtf8Hyo;
                        *written += kUtf8Hyo;
                    }
                    break;
                case kRepaired:
                    if (firstBad < 0) {
                        firstBad = static_cast<long long>(lines.source.size() + text->size());
                    }
                    *text += '\x80';
                    *written += kFffd;
                    break;
            }
        }
    }

    void Special(size_t units, bool pure = false) {
        std::string text;
        std::string written;
        Make(units, &text, &written, pure);
        Entry(text, written);
    }

    // Entries of the way's kind up to a little below `size` bytes of subtitle.
    void FillBelow(size_t size) {
        while (lines.expected.size() + 600 < size) {
            Special(60 + made % 120);
        }
    }

    // Entries up to exactly `size` bytes of subtitle: lines of the way's kind, then one of
    // ASCII whose length makes the size exact.
    void FillTo(size_t size) {
        FillBelow(size);
        const size_t before = lines.expected.size();
        Script probe = *this;
        probe.Entry("", "");
        const size_t empty = probe.lines.expected.size() - before;  // heading and two line ends
        ASSERT_GE(size, before + empty);
        std::string text(size - before - empty, 'f');
        Entry(text, text);
        ASSERT_EQ(lines.expected.size(), size);
    }
};

// The outputs the writer can hand its full buffers to: written at once, as the window program
// does, or by a thread of their own, as torvane-convert does where it can.
const SubtitleOutput* OutputNamed(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return nullptr;  // the default
#else
    return name == "Thread" ? WriterThreadOutput(kSubtitleBufferBytes) : nullptr;
#endif
}

// Converts each script as memo.txt in its way and compares the subtitle, the source and the
// first replaced offset; each test runs with each output.
class WriteBufferTest : public ScratchFolderTest,
                        public ::testing::WithParamInterface<const char*> {
   protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        const SubtitleOutput* output = OutputNamed(GetParam());
        ASSERT_TRUE(output != nullptr || std::string(GetParam()) == "Direct");
        UseSubtitleOutput(output);
    }
    void TearDown() override {
        UseSubtitleOutput(nullptr);
        ScratchFolderTest::TearDown();
    }

    void Check(const Script& script, const std::string& label) {
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "memo.srt";
        WriteBytes(sourcePath, script.lines.source);
        if (ToUtf8(script.way)) {
            SourceDecoding conversion;
            conversion.from = script.way == kRepaired ? kEncodingUtf8 : kEncodingUnknown;
            EXPECT_EQ(ConvertFileToUtf8(sourcePath.c_str(), subtitlePath.c_str(), 5, &conversion),
                      kConverted)
                << label;
            EXPECT_EQ(conversion.replaced ? conversion.firstReplacedOffset : -1, script.firstBad)
                << label;
        } else {
            EXPECT_EQ(ConvertFile(sourcePath.c_str(), subtitlePath.c_str(), 5), kConverted)
                << label;
        }
        EXPECT_PRED_FORMAT2(SameBytes, script.lines.expected, ReadBytes(subtitlePath)) << label;
        EXPECT_PRED_FORMAT2(SameBytes, script.lines.source, ReadBytes(sourcePath))
            << label << ": the source was changed";
    }

    // A script in `way` that begins with a line of the way's own kind (which decides the
    // encoding) and entries of that kind, up to well before the buffer's edge.
    static Script Start(Way way) {
        Script script(way);
        script.Special(3);
        script.FillBelow(T - 4 * kMaxReadLineBytes);
        return script;
    }

    // The script `start` filled up to `fill` bytes of subtitle, then a pure line of `units`
    // units and a few lines more.
    static Script Around(const Script& start, size_t fill, size_t units) {
        Script script = start;
        script.FillTo(fill);
        script.Special(units, true);
        for (int i = 0; i < 3; ++i) {
            script.Special(7);
        }
        return script;
    }
};

// Where each part of a line's entry ends within it: the heading, the text, its line end and
// the blank line after it.
std::vector<size_t> EndsWithinEntry(const Script& start, size_t fill, size_t units) {
    Script script = start;
    script.FillTo(fill);
    const size_t before = script.lines.expected.size();
    script.Special(units, true);
    const size_t entry = script.lines.expected.size() - before;
    Script bare = script;
    bare.Entry("", "");
    const size_t heading = bare.lines.expected.size() - script.lines.expected.size() - 4;
    const size_t text = entry - heading - 4;
    return {0, heading, heading + text, heading + text + 2, heading + text + 4};
}

TEST_P(WriteBufferTest, PartsOfAnEntryEndingAtTheBuffersEdge) {
    for (const auto& w : kWays) {
        const Script start = Start(w.way);
        for (size_t units : {size_t{5}, kMaxReadLineBytes - 1}) {
            // Where the parts end within the entry, for a fill near the edge: headings there all
            // have the same length.
            const std::vector<size_t> ends = EndsWithinEntry(start, T - 3 * units - 200, units);
            for (size_t end : ends) {
                ASSERT_EQ(EndsWithinEntry(start, T - end, units), ends) << "headings changed";
                for (int d = -1; d <= 1; ++d) {
                    const std::string label = std::string(w.label) + ", " + std::to_string(units) +
                                              " units, part ending at " + std::to_string(end) +
                                              " in its entry, at " + std::to_string(d) +
                                              " from the edge";
                    Check(Around(start, T + d - end, units), label);
                }
            }
        }
    }
}

TEST_P(WriteBufferTest, SubtitlesOfTheBuffersSizeAndOneByteMore) {
    for (const auto& w : kWays) {
        for (size_t size : {T - 1, T, T + 1, 2 * T, 2 * T + 1}) {
            Script script(w.way);
            script.Special(3);
            script.FillTo(size);
            Check(script, std::string(w.label) + ", " + std::to_string(size) + " bytes");
        }
    }
}

// In groups the last line of a file without a line end ends the subtitle with its text: so
// little of it may be left for the last write as one byte.
TEST_P(WriteBufferTest, SubtitlesEndingInAnUnfinishedLine) {
    for (Way way : {kKeptInGroups, kDecodedInGroups, kCopiedInGroups}) {
        const Script start = Start(way);
        for (size_t last : {1, 2, 5}) {
            for (size_t size = T - 1; size <= T + 3; ++size) {
                Script script = start;
                Script probe = start;
                probe.FillTo(size - 100);
                const size_t before = probe.lines.expected.size();
                probe.lines.Add("", "");
                const size_t heading = probe.lines.expected.size() - before;
                script.FillTo(size - heading - last);
                const std::string text(last, 'z');
                script.lines.Add(text, text);
                ASSERT_EQ(script.lines.expected.size(), size);
                Check(script, "last line of " + std::to_string(last) + " bytes, " +
                                  std::to_string(size) + " bytes in all");
            }
        }
    }
}

// Whole read lines of single bytes that each become three (half-width katakana, bytes that
// are no character), far more than the buffer holds.
TEST_P(WriteBufferTest, LongRunsOfSingleBytesThatGrowThreefold) {
    for (Way way : {kDecoded, kRepaired}) {
        Script script(way);
        while (script.lines.expected.size() < 3 * T) {
            // Lines of a whole read line (cut there, the line end alone comes next), and a
            // little less.
            std::string text;
            std::string written;
            script.Make(kMaxReadLineBytes - script.made % 3, &text, &written, true);
            if (text.size() == kMaxReadLineBytes) {
                script.lines.Add(text, written + "\r\n");
                script.lines.Add("\n", "\r\n\r\n");
            } else {
                script.Entry(text, written);
            }
        }
        Check(script, way == kDecoded ? "half-width katakana" : "bytes 0x80 read as UTF-8");
    }
}

// The writer on its own: bytes put in every way it offers, lined up so that each one's end
// falls on every offset near the buffer's edge.
TEST_P(WriteBufferTest, WriterKeepsEveryByteAroundTheEdge) {
    std::string pattern;
    for (int n = 0; pattern.size() < 2 * T + 64; ++n) {
        pattern += std::to_string(n) + ",";
    }
    for (size_t first = T - 60; first <= T + 2; ++first) {
        FILE* stream = tmpfile();
        ASSERT_TRUE(stream != nullptr);
        SubtitleWriter* writer = StartSubtitleWriter(stream);
        std::string expected;
        PutText(writer, pattern.data(), first);
        expected.append(pattern, 0, first);
        PutLineEnd(writer);
        expected += "\r\n";
        EntryHeading heading;
        StartEntryHeading(&heading, 1, 5);
        PutEntryHeading(writer, &heading);
        expected += H1;
        PutEntryHeading(writer, &heading);
        expected += H2;
        char* room = ReserveSubtitle(writer, 7);
        memcpy(room, "reserve", 7);
        writer->used += 7;
        expected += "reserve";
        PutText(writer, pattern.data() + 1, T);
        expected.append(pattern, 1, T);
        PutLineEnd(writer);
        expected += "\r\n";
        EXPECT_TRUE(FinishSubtitle(writer));
        rewind(stream);
        EXPECT_PRED_FORMAT2(SameBytes, expected, ReadStream(stream)) << "first " << first;
        fclose(stream);
    }
}

// A failed write is reported by the writer that met it, and not by the next one.
TEST_P(WriteBufferTest, AFailedWriteIsNotCarriedOver) {
    WriteBytes(folder_ + "closed", "");
    for (size_t size : {size_t{5}, T + 1}) {
        FILE* readOnly = fopen((folder_ + "closed").c_str(), "rb");  // every write fails
        ASSERT_TRUE(readOnly != nullptr);
        SubtitleWriter* writer = StartSubtitleWriter(readOnly);
        PutText(writer, std::string(size, 'x').data(), size);
        EXPECT_FALSE(FinishSubtitle(writer)) << size;
#ifndef _WIN32
        EXPECT_EQ(errno, EBADF) << size;
#endif
        fclose(readOnly);

        FILE* stream = tmpfile();
        ASSERT_TRUE(stream != nullptr);
        writer = StartSubtitleWriter(stream);
        PutText(writer, "next", 4);
        EXPECT_TRUE(FinishSubtitle(writer)) << size;
        rewind(stream);
        EXPECT_EQ(ReadStream(stream), "next") << size;
        fclose(stream);
    }
}

// After a failed write, the next subtitle may hand over nothing at all (an empty script): it
// is written all the same, with no failure of its own.
TEST_P(WriteBufferTest, AFailedWriteIsNotCarriedIntoAnEmptySubtitle) {
    WriteBytes(folder_ + "closed", "");
    FILE* readOnly = fopen((folder_ + "closed").c_str(), "rb");  // every write fails
    ASSERT_TRUE(readOnly != nullptr);
    SubtitleWriter* writer = StartSubtitleWriter(readOnly);
    PutText(writer, "lost", 4);
    EXPECT_FALSE(FinishSubtitle(writer));
    fclose(readOnly);

    FILE* stream = tmpfile();
    ASSERT_TRUE(stream != nullptr);
    writer = StartSubtitleWriter(stream);
    EXPECT_TRUE(FinishSubtitle(writer));
    rewind(stream);
    EXPECT_EQ(ReadStream(stream), "");
    fclose(stream);
}

#ifndef _WIN32
// A subtitle on a full disk fails; the next file in the same run converts whole, in both
// conversions and in either order.
TEST_P(WriteBufferTest, AfterADiskFullTheNextFileConverts) {
    if (!FileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    std::filesystem::create_symlink("/dev/full", folder_ + "full.srt");
    for (const auto& w : kWays) {
        // A failure met in the middle, and one met only when the rest is written out.
        Script large(w.way);
        large.Special(4);
        large.FillTo(T + 3);
        Script small(w.way);
        small.Special(4);
        for (const Script* full : {&large, &small}) {
            WriteBytes(folder_ + "full.txt", full->lines.source);
            if (ToUtf8(w.way)) {
                SourceDecoding conversion;
                conversion.from = w.way == kRepaired ? kEncodingUtf8 : kEncodingUnknown;
                EXPECT_EQ(ConvertFileToUtf8((folder_ + "full.txt").c_str(),
                                            (folder_ + "full.srt").c_str(), 5, &conversion),
                          kSubtitleWriteFailed)
                    << w.label;
            } else {
                EXPECT_EQ(
                    ConvertFile((folder_ + "full.txt").c_str(), (folder_ + "full.srt").c_str(), 5),
                    kSubtitleWriteFailed)
                    << w.label;
            }
            EXPECT_PRED_FORMAT2(SameBytes, full->lines.source, ReadBytes(folder_ + "full.txt"));
            Script next(w.way);
            next.Special(2);
            next.Special(3);
            Check(next, std::string(w.label) + ": the file after a failed one");
        }
    }
}
#endif

std::string OutputName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param;
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Outputs, WriteBufferTest, ::testing::Values("Direct"), OutputName);
#else
INSTANTIATE_TEST_SUITE_P(Outputs, WriteBufferTest, ::testing::Values("Direct", "Thread"),
                         OutputName);
#endif

}  // namespace
