// The timeline page: its data cannot break out of the script element, and the page asks
// for nothing over the network.
#include <gtest/gtest.h>

#include <string>

#include "cli/timeline_page.h"
#include "test_files.h"

namespace {

// Writes `text` through WriteScriptString into an anonymous temporary file, then rewinds and reads
// it back, so the test compares exactly the bytes a page would hold.
std::string ScriptString(const char* text) {
    FILE* out = tmpfile();
    WriteScriptString(out, text);
    rewind(out);
    const std::string written = ReadStream(out);
    fclose(out);
    return written;
}

TEST(TimelinePageTest, ScriptStrings) {
    struct {
        const char* text;
        const char* written;
    } const cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
        {"</script><b>", "\"\\u003c/script>\\u003cb>\""},
        {"tab\there\r\n", "\"tab\\u0009here\\u000d\\u000a\""},
        {"\xe8\xa1\xa8", "\"\xe8\xa1\xa8\""},  // 表 as it is
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "\"a\\u2028b\\u2029\""},  // line separators
    };
    // Streaming c.text names the failing input in the message.
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptString(c.text), c.written) << c.text;
    }
}

// The cases fit a scale of 63 levels over -70 to 0 dB, clamped at both ends. For example, -35
// gives (−35+70)·63/70 = 31.5, which rounds to 32 ('W'); 0 gives 63 ('-'); 6 stays at '-'; -100
// clamps to 0 ('0').
TEST(TimelinePageTest, LoudnessLevels) {
    EXPECT_EQ(LoudnessLevel(-100), '0');
    EXPECT_EQ(LoudnessLevel(-70), '0');
    EXPECT_EQ(LoudnessLevel(0), '-');
    EXPECT_EQ(LoudnessLevel(6), '-');
    EXPECT_EQ(LoudnessLevel(-35), 'W');  // 31.5 rounds to level 32
}

// Loudness callback for the fake recording; the context is ignored, so a null one is fine. With
// the five frames in SelfContainedPage, frames 0 to 2 give '0' and frames 3 and 4 give 's', which
// is the expected "000ss".
double Loudness(const void* /*context*/, size_t frame) {
    return frame < 3 ? -100.0 : -10.0;  // level 54 of 63: "s"
}

// Fails the test if WriteTimelinePage returns false, but still returns whatever was written so the
// checks below can report.
std::string Page(const TimelinePage& page) {
    FILE* out = tmpfile();
    EXPECT_TRUE(WriteTimelinePage(out, &page));
    rewind(out);
    const std::string written = ReadStream(out);
    fclose(out);
    return written;
}

// The page carries the subtitle's bytes (base64) and where each entry's time line stands.
TEST(TimelinePageTest, SelfContainedPage) {
    // The subtitle is written with CR LF line ends, so the expected base64 and time-line offsets
    // count two bytes per line end.
    const std::string folder = MakeScratchFolder();
    const std::string subtitle =
        "1\r\n00:00:00,030 --> 00:00:01,200\r\nab\r\n\r\n"
        "2\r\n00:00:01,283 --> 00:00:02,500\r\n</script>\r\n\r\n";
    WriteBytes(folder + "talk.srt", subtitle);
    // Each entry is start ms, end ms, a flag written as 0 or 1, and text that the page escapes
    // like any script string.
    const TimelineEntry entries[] = {{30, 1200, false, "\xe3\x81\x82 first"},
                                     {1283, 2500, true, "</script>"}};
    // Null context, 5 frames of 10 ms each, with loudness read through the callback; this yields
    // frameMs:10.
    const TimelineSound sound = {nullptr, 5, 10, Loudness};
    const std::string pagePath = folder + "talk.timeline.html";
    const std::string subtitlePath = folder + "talk.srt";
    const std::string recordingPath = folder + "talk.wav";
    // Only the file names of the subtitle and recording reach the page; the title is given as a
    // bare name here.
    const TimelinePage page = {
        pagePath.c_str(), "talk.txt", subtitlePath.c_str(), recordingPath.c_str(), &sound,
        entries,          2};
    const std::string written = Page(page);
    // Writing the page must leave the subtitle file byte for byte as it was.
    EXPECT_EQ(ReadBytes(folder + "talk.srt"), subtitle);
    // The last number of each entry is where its time line starts in the subtitle. "1\r\n" puts
    // the first at 3. The second is 3 + 31 (time line and CR LF) + 4 ("ab\r\n") + 2 (blank line) +
    // 3 ("2\r\n") = 43.
    for (const char* data : {
             "title:\"talk.txt\",\nsubtitle:\"talk.srt\",\nrecording:\"talk.wav\",\n",
             "frameMs:10,\nloudness:\"000ss\",\n",
             "saving:0,\nsrt:"
             "\"MQ0KMDA6MDA6MDAsMDMwIC0tPiAwMDowMDowMSwyMDANCmFiDQoNCjINCjAwOjAwOjAxLDI4"
             "MyAtLT4gMDA6MDA6MDIsNTAwDQo8L3NjcmlwdD4NCg0K\",\n",
             "[30,1200,0,\"\xe3\x81\x82 first\",3],\n[1283,2500,1,\"\\u003c/script>\",43]\n]};",
         }) {
        EXPECT_NE(written.find(data), std::string::npos) << data;
    }
    // Any of these spellings would mean the page loads something from outside itself.
    for (const char* outside : {"http:", "https:", "//cdn", "src=", "href=", "@import", "url("}) {
        EXPECT_EQ(written.find(outside), std::string::npos) << outside;
    }
    // Requires "</html>\n" to be the last 8 bytes, so nothing follows the document.
    EXPECT_EQ(written.rfind("</html>\n"), written.size() - 8);

    // Without the subtitle the page still shows the entries, and says it cannot save.
    const std::string missing = folder + "gone.srt";
    // When the subtitle path cannot be read, the page reports saving:1, leaves srt empty and gives
    // every time-line position as -1.
    const TimelinePage unsaved = {
        pagePath.c_str(), "talk.txt", missing.c_str(), recordingPath.c_str(), &sound, entries, 2};
    const std::string shown = Page(unsaved);
    EXPECT_NE(shown.find("saving:1,\nsrt:\"\",\n"), std::string::npos);
    EXPECT_NE(shown.find("[30,1200,0,\"\xe3\x81\x82 first\",-1],"), std::string::npos);
    // A name in code page 932 whose second byte is "\" (表, 95 5C) is one name.
    const TimelinePage ansi = {"C:\\w\\\x95\x5c.timeline.html",
                               "C:\\w\\\x95\x5c.txt",
                               missing.c_str(),
                               "C:\\w\\\x95\x5c.wav",
                               &sound,
                               entries,
                               2};
    // 0x95 0x5C is read as one code page 932 character, not a name followed by a separator. The
    // title is reduced to its file name and converted to UTF-8.
    EXPECT_NE(Page(ansi).find("title:\"\xe8\xa1\xa8.txt\",\n"), std::string::npos);
}

// Where each entry's time line stands, found only when exactly one placement of the entries'
// headings fits the text.
TEST(TimelinePageTest, TimeLines) {
    // The heading is 34 bytes, and its time line begins at 3. In the plain case the second time
    // line is at 34 + 3 ("A\r\n") + 2 + 3 ("2\r\n") = 42.
    const char kFirst[] = "1\r\n00:00:00,030 --> 00:00:01,200\r\n";
    const char kSecond[] = "2\r\n00:00:01,283 --> 00:00:02,500\r\n";
    const TimelineEntry two[] = {{30, 1200, false, ""}, {1283, 2500, false, ""}};
    // The writer moves a start that comes before the last end to it, and an end before its
    // start to the start.
    const TimelineEntry crossing[] = {{30, 1200, false, ""}, {1000, 900, false, ""}};
    struct {
        const char* label;
        std::string text;
        const TimelineEntry* entries;
        size_t second;  // where entry 2's time line stands; 0: not found
    } const cases[] = {
        {"plain", std::string(kFirst) + "A\r\n\r\n" + kSecond + "B\r\n\r\n", two, 42},
        {"last without a line end", std::string(kFirst) + "A\r\n\r\n" + kSecond + "B", two, 42},
        {"a text line that looks like a time line",
         std::string(kFirst) + "00:00:01,283 --> 00:00:02,500\r\n\r\n" + kSecond + "B\r\n", two,
         70},
        {"a group that spells a heading with other times",
         std::string(kFirst) + "2\r\n00:00:01,284 --> 00:00:02,500\r\nA\r\n\r\n" + kSecond, two,
         76},
        {"a heading's number with no time line",
         std::string(kFirst) + "2\r\nA\r\n\r\n" + kSecond + "B\r\n", two, 45},
        {"entry 2's heading opening entry 1's text, which cannot be empty",
         std::string(kFirst) + kSecond + "B\r\n\r\n" + kSecond + "C\r\n", two, 76},
        {"entry 2's heading spelt in entry 2's own text",
         std::string(kFirst) + "A\r\n\r\n" + kSecond + "B\r\n" + kSecond, two, 0},
        {"entry 2's heading spelt in entry 1's text",
         std::string(kFirst) + "A\r\n" + kSecond + "B\r\n\r\n" + kSecond + "C\r\n", two, 0},
        {"times as the writer keeps them",
         std::string(kFirst) + "A\r\n\r\n2\r\n00:00:01,200 --> 00:00:01,200\r\nB\r\n", crossing,
         42},
        {"times as given, not as written",
         std::string(kFirst) + "A\r\n\r\n2\r\n00:00:01,000 --> 00:00:00,900\r\nB\r\n", crossing, 0},
        {"entry 2 missing", std::string(kFirst) + "A\r\n\r\n", two, 0},
        {"the first heading not first", "\r\n" + std::string(kFirst) + "A\r\n\r\n" + kSecond, two,
         0},
        {"line ends without CR",
         "1\n00:00:00,030 --> 00:00:01,200\nA\n\n2\n00:00:01,283 --> 00:00:02,500\nB\n", two, 0},
    };
    // LocateTimeLines receives the entry count 2 and fills `at` only on success; every case starts
    // with entry 1's heading, so at[0] is 3 whenever one is found.
    for (const auto& c : cases) {
        size_t at[2] = {0, 0};
        const bool found = LocateTimeLines(reinterpret_cast<const unsigned char*>(c.text.data()),
                                           c.text.size(), c.entries, 2, at);
        EXPECT_EQ(found, c.second != 0) << c.label;
        if (found) {
            EXPECT_EQ(at[0], 3u) << c.label;
            EXPECT_EQ(at[1], c.second) << c.label;
        }
    }
}

// The address is the recording's path relative to the page's folder, with '/' separators. When no
// relative path can be formed (another drive or server, an absolute against a relative path, or a
// page under ".."), only the file name is kept. Code page 932 names come out as UTF-8.
TEST(TimelinePageTest, RecordingAddresses) {
    struct {
        const char* page;
        const char* recording;
        const char* address;
    } const cases[] = {
        // beside the page
        {"talk.timeline.html", "talk.wav", "talk.wav"},
        {"/w/a/talk.timeline.html", "/w/a/talk.wav", "talk.wav"},
        {"./talk.timeline.html", "talk.wav", "talk.wav"},
        {"C:\\w\\t.timeline.html", "C:\\w\\t.mp4", "t.mp4"},
        {"a b/t.timeline.html", "a b/#1 50%.wav", "#1 50%.wav"},  // the page encodes them
        // elsewhere
        {"/w/a/t.timeline.html", "/w/b/c/t.wav", "../b/c/t.wav"},
        {"a/t.timeline.html", "t.wav", "../t.wav"},
        {"t.timeline.html", "sound/t.wav", "sound/t.wav"},
        {"C:\\w\\t.timeline.html", "C:\\w\\sound\\t.wav", "sound/t.wav"},
        {"C:\\w\\t.timeline.html", "C:/x/t.wav", "../x/t.wav"},
        {"\\\\srv\\share\\a\\t.timeline.html", "\\\\srv\\share\\b\\t.wav", "../b/t.wav"},
        // no relative path: the name alone
        {"C:\\w\\t.timeline.html", "D:\\w\\t.wav", "t.wav"},
        {"/w/t.timeline.html", "w/t.wav", "t.wav"},
        {"../x/t.timeline.html", "t.wav", "t.wav"},
        {"\\\\srv\\share\\t.timeline.html", "\\\\other\\share\\t.wav", "t.wav"},
        // code page 932 names, whose pairs may end in "\" (表 is 95 5C)
        {"C:\\w\\t.timeline.html", "C:\\w\\\x95\x5c.wav", "\xe8\xa1\xa8.wav"},
        {"C:\\w\\t.timeline.html", "C:\\\x95\x5c\\t.wav", "../\xe8\xa1\xa8/t.wav"},
        {"C:\\\x95\x5c\\t.timeline.html", "C:\\\x95\x5c\\t.wav", "t.wav"},
        {"/w/\xe8\xa1\xa8/t.timeline.html", "/w/\xe8\xa1\xa8/\xe8\xa1\xa8.wav", "\xe8\xa1\xa8.wav"},
    };
    for (const auto& c : cases) {
        // Every expected address is far shorter than this 256-byte buffer.
        char address[256];
        RecordingAddress(c.page, c.recording, address, sizeof(address));
        EXPECT_STREQ(address, c.address) << c.page << " " << c.recording;
    }
}

}  // namespace
