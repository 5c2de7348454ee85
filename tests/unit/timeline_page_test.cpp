// The timeline page: its data cannot break out of the script element, and the page asks
// for nothing over the network.
#include <gtest/gtest.h>

#include <string>

#include "cli/timeline_page.h"
#include "test_files.h"

namespace {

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
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptString(c.text), c.written) << c.text;
    }
}

TEST(TimelinePageTest, LoudnessLevels) {
    EXPECT_EQ(LoudnessLevel(-100), '0');
    EXPECT_EQ(LoudnessLevel(-70), '0');
    EXPECT_EQ(LoudnessLevel(0), '-');
    EXPECT_EQ(LoudnessLevel(6), '-');
    EXPECT_EQ(LoudnessLevel(-35), 'W');  // 31.5 rounds to level 32
}

double Loudness(const void* /*context*/, size_t frame) {
    return frame < 3 ? -100.0 : -10.0;  // level 54 of 63: "s"
}

TEST(TimelinePageTest, SelfContainedPage) {
    const TimelineEntry entries[] = {{30, 1200, false, "\xe3\x81\x82 first"},
                                     {1283, 2500, true, "</script>"}};
    const TimelineSound sound = {nullptr, 5, 10, Loudness};
    FILE* out = tmpfile();
    EXPECT_TRUE(WriteTimelinePage(out, "talk.txt", "talk.srt", &sound, entries, 2));
    rewind(out);
    const std::string page = ReadStream(out);
    fclose(out);
    EXPECT_NE(page.find("frameMs:10,\nloudness:\"000ss\""), std::string::npos);
    EXPECT_NE(page.find("[30,1200,0,\"\xe3\x81\x82 first\"],\n[1283,2500,1,\"\\u003c/script>\"]"),
              std::string::npos);
    for (const char* outside : {"http:", "https:", "//cdn", "src=", "href=", "@import", "url("}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
}

}  // namespace
