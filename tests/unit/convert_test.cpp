// The converter, driven through real files: every case checks the subtitle bytes and that
// the source is byte-for-byte as it was.
#include <gtest/gtest.h>
#include <stdio.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/source_reader.h"
#include "convert_fixture.h"
#include "same_bytes.h"
#include "shared/globals.h"
#include "test_files.h"

namespace {

// "<<改行>>" in Shift-JIS, written out by hand.
const std::string kMarker = "<<\x89\xfc\x8d\x73>>";
// The same marker in UTF-8, which must not count as one.
const std::string kUtf8Marker = "<<\xe6\x94\xb9\xe8\xa1\x8c>>";

class ConvertTest : public ScratchFolderTest {
   protected:
    // Converts `source` as memo.txt at `interval` and returns the subtitle file's bytes,
    // checking on the way that the source was left as it was. An older one-byte memo.srt is
    // there first: nothing of it may stay, even when the new subtitle is empty.
    std::string Convert(const std::string& source, int interval) {
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "memo.srt";
        WriteBytes(sourcePath, source);
        WriteBytes(subtitlePath, "x");
        EXPECT_EQ(ConvertFile(sourcePath.c_str(), subtitlePath.c_str(), interval), kConverted);
        EXPECT_PRED_FORMAT2(SameBytes, source, ReadBytes(sourcePath)) << "the source was changed";
        return ReadBytes(subtitlePath);
    }
};

struct ByteCase {
    std::string label;
    std::string source;
    std::string expected;
};

TEST_F(ConvertTest, ProducesExactBytes) {
    const std::string a9998(9998, 'a');
    const std::string a9999(9999, 'a');
    const ByteCase cases[] = {
        // One entry per line.
        {"two lines", "A\nB\n", H1 + "A\r\n\r\n" + H2 + "B\r\n\r\n"},
        {"empty source", "", ""},
        {"empty line is an entry", "A\n\nB\n",
         H1 + "A\r\n\r\n" + H2 + "\r\n\r\n" + H3 + "B\r\n\r\n"},
        {"no final line end", "A\nB", H1 + "A\r\n\r\n" + H2 + "B\r\n"},
        {"per cent signs", "100%\n%s %d %n\n", H1 + "100%\r\n\r\n" + H2 + "%s %d %n\r\n\r\n"},
        {"byte-order mark kept",
         "\xef\xbb\xbf"
         "A\n",
         H1 + "\xef\xbb\xbf"
              "A\r\n\r\n"},
        // 表 and ソ in Shift-JIS end in 0x5C, the backslash byte.
        {"shift-jis passes", "\x95\x5c\x83\x5c\n", H1 + "\x95\x5c\x83\x5c\r\n\r\n"},
        // Line ends and 0x1A.
        {"cr lf reads as lf", "Hello\r\nWorld\r\n", H1 + "Hello\r\n\r\n" + H2 + "World\r\n\r\n"},
        {"lone cr passes", "A\rB\n", H1 + "A\rB\r\n\r\n"},
        {"cr cr lf", "A\r\r\nB\n", H1 + "A\r\r\n\r\n" + H2 + "B\r\n\r\n"},
        {"cr at the very end", "A\r", H1 + "A\r\r\n"},
        {"cr before 0x1a", "A\r\x1a\n", H1 + "A\r\r\n"},
        {"0x1a at the start",
         "\x1a"
         "A\n",
         ""},
        {"0x1a in the middle",
         "A\nB\x1a"
         "C\nD\n",
         H1 + "A\r\n\r\n" + H2 + "B\r\n"},
        // NUL ends the text of its read line, and its LF with it.
        {"nul, one entry per line", std::string("A\0B\nC\nD\0\n", 9),
         H1 + "A\r\n" + H2 + "C\r\n\r\n" + H3 + "D\r\n"},
        {"nul inside a group", std::string("A\0x\nB\n", 6) + kMarker + "\n", H1 + "AB\r\n\r\n"},
        {"nul hides the marker", std::string("<<\x89\0\x8d\x73\nA\n", 9),
         H1 + "<<\x89\r\n" + H2 + "A\r\n\r\n"},
        // Groups closed by marker lines.
        {"groups", "A\nB\n" + kMarker + "\nC\n" + kMarker + "\n",
         H1 + "A\r\nB\r\n\r\n" + H2 + "C\r\n\r\n"},
        {"crlf groups", "A\r\nB\r\n" + kMarker + "\r\nC\r\n" + kMarker + "\r\n",
         H1 + "A\r\nB\r\n\r\n" + H2 + "C\r\n\r\n"},
        {"last group unclosed", "A\n" + kMarker + "\nB\nC\n", H1 + "A\r\n\r\n" + H2 + "B\r\nC\r\n"},
        {"last group without line end", "A\n" + kMarker + "\nB\nC",
         H1 + "A\r\n\r\n" + H2 + "B\r\nC"},
        {"doubled marker starts the next entry",
         "A\n" + kMarker + "\n" + kMarker + "\nB\n" + kMarker + "\n",
         H1 + "A\r\n\r\n" + H2 + kMarker + "\r\nB\r\n\r\n"},
        {"marker first", kMarker + "\nA\n" + kMarker + "\n", H1 + kMarker + "\r\nA\r\n\r\n"},
        {"one late marker groups the whole file", "A\nB\nC\n" + kMarker + "\n",
         H1 + "A\r\nB\r\nC\r\n\r\n"},
        {"marker last, without a line end", "A\nB\n<<\x89\xfc\x8d\x73", H1 + "A\r\nB\r\n\r\n"},
        {"only the marker's six bytes", "<<\x89\xfc\x8d\x73", H1 + "<<\x89\xfc\x8d\x73"},
        {"five marker bytes do not group", "A\n<<\x89\xfc\x8d\x74\nB\n",
         H1 + "A\r\n\r\n" + H2 + "<<\x89\xfc\x8d\x74\r\n\r\n" + H3 + "B\r\n\r\n"},
        {"five marker bytes do not close a group",
         "A\n<<\x89\xfc\x8d\x74\nB\n" + kMarker + "\nC\n<<\x89\xfc\x8d",
         H1 + "A\r\n<<\x89\xfc\x8d\x74\r\nB\r\n\r\n" + H2 + "C\r\n<<\x89\xfc\x8d"},
        {"marker prefix alone and with text",
         "A\n<<\x89\xfc\x8d\x73\nB\n<<\x89\xfc\x8d\x73xyz\nC\n",
         H1 + "A\r\n\r\n" + H2 + "B\r\n\r\n" + H3 + "C\r\n"},
        {"utf-8 marker is text", "A\n" + kUtf8Marker + "\n",
         H1 + "A\r\n\r\n" + H2 + kUtf8Marker + "\r\n\r\n"},
        {"marker not at line start is text", "A " + kMarker + "\n",
         H1 + "A " + kMarker + "\r\n\r\n"},
        // The 9,999-byte read line; a CR LF pair counts as one byte.
        {"9,998 bytes", a9998 + "\n", H1 + a9998 + "\r\n\r\n"},
        {"9,998 bytes and cr lf", a9998 + "\r\n", H1 + a9998 + "\r\n\r\n"},
        {"9,999 bytes", a9999 + "\n", H1 + a9999 + "\r\n" + H2 + "\r\n\r\n"},
        {"10,000 bytes", a9999 + "b\n", H1 + a9999 + "\r\n" + H2 + "b\r\n\r\n"},
        {"9,998 bytes and a lone cr", a9998 + "\rb\n", H1 + a9998 + "\r\r\n" + H2 + "b\r\n\r\n"},
        {"long line inside a group", "A\n" + a9999 + a9999 + "b\n" + kMarker + "\n",
         H1 + "A\r\n" + a9999 + a9999 + "b\r\n\r\n"},
        {"the only marker begins a piece of a long line", a9999 + kMarker + "\nB\n",
         H1 + a9999 + "\r\n" + H2 + "B\r\n"},
        {"a marker inside a long line's piece is text", a9998 + kMarker + "\n",
         H1 + a9998 + "<\r\n" + H2 + kMarker.substr(1) + "\r\n\r\n"},
        {"a piece beginning with the marker closes a group",
         "A\n" + a9999 + kMarker + "\nB\n" + kMarker + "\n",
         H1 + "A\r\n" + a9999 + "\r\n" + H2 + "B\r\n\r\n"},
    };
    for (const ByteCase& c : cases) {
        EXPECT_PRED_FORMAT2(SameBytes, c.expected, Convert(c.source, 5)) << c.label;
    }
}

TEST_F(ConvertTest, SplitsA25000ByteLineIntoThreeEntries) {
    const std::string line =
        std::string(9999, 'x') + std::string(9999, 'y') + std::string(5002, 'z');
    EXPECT_EQ(Convert(line + "\n", 5), H1 + std::string(9999, 'x') + "\r\n" + H2 +
                                           std::string(9999, 'y') + "\r\n" + H3 +
                                           std::string(5002, 'z') + "\r\n\r\n");
}

// Lines, line ends, NUL and 0x1A bytes and markers where the bytes at hand end and more are
// fetched, which is first at offset `read` of the file. And a subtitle far larger than the
// write buffer.
std::vector<ByteCase> CasesAcrossReads(size_t read) {
    const std::string nul(1, '\0');
    std::vector<ByteCase> cases;
    // A CR LF pair whose CR ends a read (shift 0) or lies a little before that.
    for (size_t shift = 0; shift < 4; ++shift) {
        EntryPerLine lines;
        lines.FillTo(read - 1 - shift - 150);
        lines.Text(std::string(150, 'g'));
        for (int i = 0; i < 1500; ++i) {
            lines.Text(std::string(i % 89, static_cast<char>('a' + i % 26)));
        }
        cases.push_back({"cr lf at a read's end, shift " + std::to_string(shift), lines.source,
                         lines.expected});
    }
    {
        EntryPerLine lines;
        lines.FillTo(read - 9999);
        lines.Text(std::string(9998, 'a'));
        lines.Text("after");
        cases.push_back(
            {"the cr lf of a 9,998-byte line split between reads", lines.source, lines.expected});
    }
    {
        EntryPerLine lines;
        lines.FillTo(read - 151);
        lines.Add(std::string(150, 'g') + "\rend\n", std::string(150, 'g') + "\rend\r\n\r\n");
        cases.push_back({"a lone cr ends a read", lines.source, lines.expected});
    }
    // A marker line split between two reads still groups the whole file.
    for (size_t shift = 0; shift < 7; ++shift) {
        EntryPerLine lines;
        lines.FillTo(read - 1 - shift);
        cases.push_back({"marker split between reads, shift " + std::to_string(shift),
                         lines.source + kMarker + "\nB\n",
                         H1 + lines.group + "\r\n" + H2 + "B\r\n"});
    }
    {
        const std::string longLine(kMaxReadLineBytes, 'L');
        EntryPerLine lines;
        lines.FillTo(read - 4998);
        cases.push_back({"a long line's second piece begins with the marker in the next read",
                         lines.source + longLine + kMarker + "\n",
                         H1 + lines.group + longLine + "\r\n"});
        const std::string longerLine(80 * kMaxReadLineBytes, 'L');
        cases.push_back({"a line longer than several reads, the marker beginning its 81st piece",
                         longerLine + kMarker + "\n", H1 + longerLine + "\r\n"});
    }
    // Nothing after a 0x1A byte is read: no marker, no text, in this read or a later one.
    cases.push_back({"0x1a in the first read of a longer file",
                     "A\nB\x1a" + std::string(read, 'x') + "\n" + kMarker + "\nC\n",
                     H1 + "A\r\n\r\n" + H2 + "B\r\n"});
    {
        EntryPerLine lines;
        lines.FillTo(read - 5000);
        lines.Text(std::string(9000, 'k'));  // 5,000 bytes of it wait for the next read
        lines.FillTo(2 * read - 60);
        lines.Add("end\x1a" + kMarker + "\nlate\n", "end\r\n");
        cases.push_back({"0x1a near the end of a later read", lines.source, lines.expected});
    }
    // NUL bytes on either side of a boundary, in lines that cross it, and right after.
    {
        EntryPerLine lines;
        lines.FillTo(read - 20);
        lines.Add("ab" + nul + std::string(40, 'n') + "\n", "ab\r\n");
        lines.Text("plain");
        lines.FillTo(2 * read - 20);
        lines.Add(std::string(30, 'm') + nul + "tail\n", std::string(30, 'm') + "\r\n");
        lines.Add("z" + nul + "\n", "z\r\n");
        lines.Text("end");
        cases.push_back({"nul in lines across reads", lines.source, lines.expected});
    }
    {
        // Texts that never repeat themselves, so that a part written twice or skipped shows.
        std::string digits;
        for (int n = 0; digits.size() < 12000; ++n) {
            digits += std::to_string(n);
        }
        EntryPerLine lines;
        for (size_t i = 0; i < 300; ++i) {
            lines.Text(digits.substr(i * 7, 8000 + i * 37 % 1999));
        }
        cases.push_back({"a subtitle of several megabytes", lines.source, lines.expected});
    }
    return cases;
}

// A file is mapped a window at a time; the first window ends at kSourceWindowBytes, and each
// later one begins a little before the line that did not fit the one before.
static_assert(kSourceWindowBytes > 2 * kMaxReadLineBytes, "whole read lines must fit a window");
TEST_F(ConvertTest, LinesAcrossWindowsComeOutWhole) {
    for (const ByteCase& c : CasesAcrossReads(kSourceWindowBytes)) {
        EXPECT_PRED_FORMAT2(SameBytes, c.expected, Convert(c.source, 5)) << c.label;
    }
}

// A marker line late in a long file still puts the whole file in groups, lines before it
// included. Short lines make the entries one per line would give far longer than the groups,
// and enough of them pass the write buffer.
TEST_F(ConvertTest, AMarkerLateInTheFileGroupsTheWholeFile) {
    std::string lines;
    std::string group;
    for (int i = 0; i < 40000; ++i) {
        const std::string text(1, static_cast<char>('a' + i % 26));
        lines += text + "\n";
        group += text + "\r\n";
    }
    const ByteCase cases[] = {
        {"marker after a megabyte of entries", lines + kMarker + "\nB\n",
         H1 + group + "\r\n" + H2 + "B\r\n"},
        {"marker as the last line", lines + kMarker + "\n", H1 + group + "\r\n"},
        {"marker as the last line, without a line end", lines + kMarker, H1 + group + "\r\n"},
    };
    for (const ByteCase& c : cases) {
        EXPECT_PRED_FORMAT2(SameBytes, c.expected, Convert(c.source, 5)) << c.label;
    }
}

#ifndef _WIN32
// A stream with no file behind it cannot be mapped, and is read kSourceChunkBytes at a time.
static_assert(kSourceChunkBytes > 2 * kMaxReadLineBytes, "whole read lines must fit in a read");
TEST(ConvertStreamsTest, LinesAcrossReadsComeOutWhole) {
    for (const ByteCase& c : CasesAcrossReads(kSourceChunkBytes)) {
        std::string kept = c.source;
        FILE* source = fmemopen(&kept[0], kept.size(), "rb");
        FILE* subtitle = tmpfile();
        ASSERT_TRUE(source != nullptr && subtitle != nullptr);
        EXPECT_TRUE(ConvertStreams(source, subtitle, 5, 1)) << c.label;
        rewind(subtitle);
        EXPECT_PRED_FORMAT2(SameBytes, c.expected, ReadStream(subtitle)) << c.label;
        EXPECT_EQ(kept, c.source) << c.label << ": the source was changed";
        fclose(source);
        fclose(subtitle);
    }
}
#endif

struct ClockCase {
    int interval;
    int lines;
    int entry;
    const char* heading;  // the number line and the time line of that entry
};

TEST_F(ConvertTest, RunsTheClock) {
    const ClockCase cases[] = {
        {5, 13, 12, "12\r\n00:00:55,000 --> 00:01:00,000\r\n"},
        {5, 13, 13, "13\r\n00:01:00,000 --> 00:01:05,000\r\n"},
        // Seconds that pass 59 start again at 0, dropping the excess.
        {7, 10, 9, "9\r\n00:00:56,000 --> 00:01:00,000\r\n"},
        {7, 10, 10, "10\r\n00:01:00,000 --> 00:01:07,000\r\n"},
        {7, 19, 18, "18\r\n00:01:56,000 --> 00:02:00,000\r\n"},
        {60, 61, 60, "60\r\n00:59:00,000 --> 01:00:00,000\r\n"},
        {60, 61, 61, "61\r\n01:00:00,000 --> 01:01:00,000\r\n"},
        {60, 6001, 6001, "6001\r\n100:00:00,000 --> 100:01:00,000\r\n"},
        {60, 6003, 6003, "6003\r\n100:02:00,000 --> 100:03:00,000\r\n"},
        {5, 722, 720, "720\r\n00:59:55,000 --> 01:00:00,000\r\n"},
        {5, 722, 722, "722\r\n01:00:05,000 --> 01:00:10,000\r\n"},
        {7, 9000, 9000, "9000\r\n16:39:56,000 --> 16:40:00,000\r\n"},
        {1, 3, 3, "3\r\n00:00:02,000 --> 00:00:03,000\r\n"},
    };
    for (const ClockCase& c : cases) {
        std::string source;
        for (int i = 0; i < c.lines; ++i) {
            source += "t\n";
        }
        const std::string output = Convert(source, c.interval);
        const std::string entry = std::string(c.heading) + "t\r\n\r\n";
        const std::string wanted = c.entry == 1 ? entry : "\r\n\r\n" + entry;
        const size_t found = output.find(wanted);
        EXPECT_NE(found, std::string::npos) << "interval " << c.interval << " entry " << c.entry;
        if (c.entry == c.lines) {
            EXPECT_EQ(found + wanted.size(), output.size()) << "the last entry ends the file";
        }
    }
}

// Numbers keep rising past the largest 32-bit value and carry into new digits.
TEST(ConvertStreamsTest, EntryNumbersNeverWrap) {
    struct {
        long long first;
        const char* second;
    } const cases[] = {{2147483647LL, "2147483648"}, {9, "10"}, {4294967295LL, "4294967296"}};
    for (const auto& c : cases) {
        FILE* source = tmpfile();
        FILE* subtitle = tmpfile();
        ASSERT_TRUE(source != nullptr && subtitle != nullptr);
        fputs("A\nB\n", source);
        rewind(source);
        EXPECT_TRUE(ConvertStreams(source, subtitle, 5, c.first));
        rewind(subtitle);
        char bytes[256] = {0};
        fread(bytes, 1, sizeof(bytes) - 1, subtitle);
        const std::string expected = std::to_string(c.first) +
                                     "\r\n00:00:00,000 --> 00:00:05,000\r\nA\r\n\r\n" + c.second +
                                     "\r\n00:00:05,000 --> 00:00:10,000\r\nB\r\n\r\n";
        EXPECT_EQ(std::string(bytes), expected);
        fclose(source);
        fclose(subtitle);
    }
}

TEST_F(ConvertTest, DropConvertsBesideTheSourceAtTheCurrentInterval) {
    const std::string source = "A\nB\n";
    const std::string sourcePath = folder_ + "talk.TXT";
    WriteBytes(sourcePath, source);
    WriteBytes(folder_ + "talk.srt", std::string(500, 'o'));  // longer than the new one
    snprintf(g_droppedPath, sizeof(g_droppedPath), "%s", sourcePath.c_str());
    g_intervalSeconds = 12;
    ConvertDroppedFile();
    g_intervalSeconds = kDefaultIntervalSeconds;
    EXPECT_EQ(std::string(g_subtitlePath), folder_ + "talk.srt");
    EXPECT_EQ(ReadBytes(folder_ + "talk.srt"), Heading("1", "00:00:00", "00:00:12") + "A\r\n\r\n" +
                                                   Heading("2", "00:00:12", "00:00:24") +
                                                   "B\r\n\r\n");
    EXPECT_EQ(ReadBytes(sourcePath), source);
}

// A source that cannot be opened creates nothing and truncates nothing.
TEST_F(ConvertTest, UnopenableSourceLeavesEverythingAlone) {
    const std::string older = "older subtitle\r\n";
    WriteBytes(folder_ + "gone.srt", older);
    EXPECT_EQ(ConvertFile((folder_ + "gone.txt").c_str(), (folder_ + "gone.srt").c_str(), 5),
              kSourceNotOpened);
    EXPECT_EQ(ReadBytes(folder_ + "gone.srt"), older);

    std::filesystem::create_directory(folder_ + "notes.txt");
    EXPECT_EQ(ConvertFile((folder_ + "notes.txt").c_str(), (folder_ + "notes.srt").c_str(), 5),
              kSourceNotOpened);
    EXPECT_FALSE(FileExists(folder_ + "notes.srt"));
}

// memo.txt.srt passes the name test and derives its own name: it must stay whole.
TEST_F(ConvertTest, SubtitleNamingTheSourceNeverTouchesIt) {
    const std::string source = "precious\nlines\n";
    const std::string path = folder_ + "memo.txt.srt";
    WriteBytes(path, source);
    snprintf(g_droppedPath, sizeof(g_droppedPath), "%s", path.c_str());
    ConvertDroppedFile();
    EXPECT_EQ(std::string(g_subtitlePath), path);
    EXPECT_EQ(ReadBytes(path), source);
    EXPECT_NE(ConvertFile(path.c_str(), path.c_str(), 5), kConverted);
    EXPECT_EQ(ReadBytes(path), source);
}

// Sources that are not regular files are refused at once by both conversions, and nothing
// is created beside them: on POSIX systems a FIFO (which nobody writes to) and two devices,
// one of which never ends; on Windows a name that leads to a device.
TEST_F(ConvertTest, SourcesThatAreNotRegularFilesAreRefused) {
#ifdef _WIN32
    const char* const names[] = {"nul"};
    const size_t sourceFiles = 0;
#else
    ASSERT_EQ(mkfifo((folder_ + "fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", folder_ + "null.txt");
    std::filesystem::create_symlink("/dev/zero", folder_ + "zero.txt");
    alarm(60);  // a hang ends the test program instead of stalling the whole run
    const char* const names[] = {"fifo", "null", "zero"};
    const size_t sourceFiles = 3;
#endif
    for (const char* name : names) {
        const std::string source = folder_ + name + ".txt";
        const std::string subtitle = folder_ + name + ".srt";
        EXPECT_EQ(ConvertFile(source.c_str(), subtitle.c_str(), 5), kSourceNotRegularFile) << name;
        SourceDecoding conversion;
        conversion.from = kEncodingUnknown;
        EXPECT_EQ(ConvertFileToUtf8(source.c_str(), subtitle.c_str(), 5, &conversion),
                  kSourceNotRegularFile)
            << name;
    }
#ifndef _WIN32
    alarm(0);
#endif
    const std::filesystem::directory_iterator listing(folder_);
    EXPECT_EQ(static_cast<size_t>(std::distance(begin(listing), end(listing))), sourceFiles);
}

#ifdef _WIN32
#include <share.h>

// Another letter case names the same file on Windows; the source's share mode must make
// the subtitle's creation fail before anything is truncated.
TEST_F(ConvertTest, SubtitleInAnotherLetterCaseNeverTouchesTheSource) {
    const std::string source = "precious\n";
    const std::string path = folder_ + "memo.txt.srt";
    WriteBytes(path, source);
    EXPECT_EQ(ConvertFile(path.c_str(), (folder_ + "memo.txt.SRT").c_str(), 5),
              kSubtitleNotCreated);
    EXPECT_EQ(ReadBytes(path), source);
}

// A file another program holds open: the source for writing (so it may be changing), or
// the subtitle file in any way. Neither file is touched.
TEST_F(ConvertTest, FilesHeldByAnotherProgramAreLeftAlone) {
    const struct {
        const char* held;
        const char* mode;
        ConvertOutcome outcome;
    } cases[] = {
        {"memo.txt", "ab", kSourceNotOpened},
        {"memo.srt", "rb", kSubtitleNotCreated},
    };
    for (const auto& c : cases) {
        const std::string source = "A\n";
        const std::string older = "older\r\n";
        WriteBytes(folder_ + "memo.txt", source);
        WriteBytes(folder_ + "memo.srt", older);
        FILE* holder = _fsopen((folder_ + c.held).c_str(), c.mode, _SH_DENYNO);
        ASSERT_TRUE(holder != nullptr);
        EXPECT_EQ(ConvertFile((folder_ + "memo.txt").c_str(), (folder_ + "memo.srt").c_str(), 5),
                  c.outcome)
            << c.held;
        fclose(holder);
        EXPECT_EQ(ReadBytes(folder_ + "memo.srt"), older) << c.held;
        EXPECT_EQ(ReadBytes(folder_ + "memo.txt"), source) << c.held;
    }
}
#else
// A subtitle path leading to a device on which every write fails, as on a full disk.
TEST_F(ConvertTest, FailedWriteIsReported) {
    if (!FileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const std::string source = "A\nB\n";
    WriteBytes(folder_ + "memo.txt", source);
    std::filesystem::create_symlink("/dev/full", folder_ + "memo.srt");
    EXPECT_EQ(ConvertFile((folder_ + "memo.txt").c_str(), (folder_ + "memo.srt").c_str(), 5),
              kSubtitleWriteFailed);
    EXPECT_EQ(ReadBytes(folder_ + "memo.txt"), source);
}

// Another name of the same file: a symbolic or a hard link.
TEST_F(ConvertTest, SubtitleLinkedToTheSourceNeverTouchesIt) {
    const std::string source = "precious\n";
    WriteBytes(folder_ + "memo.txt", source);
    std::filesystem::create_symlink(folder_ + "memo.txt", folder_ + "memo.srt");
    EXPECT_EQ(ConvertFile((folder_ + "memo.txt").c_str(), (folder_ + "memo.srt").c_str(), 5),
              kSubtitleIsSource);
    EXPECT_EQ(ReadBytes(folder_ + "memo.txt"), source);

    std::filesystem::create_hard_link(folder_ + "memo.txt", folder_ + "other.srt");
    EXPECT_EQ(ConvertFile((folder_ + "memo.txt").c_str(), (folder_ + "other.srt").c_str(), 5),
              kSubtitleIsSource);
    EXPECT_EQ(ReadBytes(folder_ + "memo.txt"), source);
}
#endif

}  // namespace
