// The subtitle written in place, where no temporary name can serve: a subtitle with another
// name (a hard link), and a name too long for the temporary one (a path of 248 bytes or more
// on Windows; on POSIX a last part of more than 243 bytes, or a path of more than 4,083). A
// name that leads back to the source must leave the source whole, and an old subtitle must
// keep none of its bytes, even a single one under an empty conversion. Each route is taken by
// the three conversions, which share their file handling.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert_fixture.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// The longest path the system's calls take here, which leaves no room for the temporary
// name's 12 more bytes.
#ifdef _WIN32
const size_t kLongPathBytes = 250;
#else
const size_t kLongPathBytes = 4090;
#endif

// A path of exactly `total` bytes ending in `ending`, under `folder`: in folders made on the
// way, where a single name cannot make it that long.
std::string LongPath(const std::string& folder, size_t total, const std::string& ending) {
    std::string path = folder;
    while (total - path.size() > 240) {
        path += std::string(200, 'd');
        fs::create_directory(path);
        path += static_cast<char>(fs::path::preferred_separator);
    }
    return path + std::string(total - path.size() - ending.size(), 'n') + ending;
}

class InPlaceSubtitleTest : public ScratchFolderTest {};

// A source named like "memo.txt.srt" is its own subtitle's name. Where the temporary name does
// not fit, the subtitle is opened in place at once: it must be found to be the source before
// anything is truncated, with or without another name of the file.
TEST_F(InPlaceSubtitleTest, ASourceThatIsItsOwnSubtitleStaysWhole) {
    const std::string path = LongPath(folder_, kLongPathBytes, ".txt.srt");
    ASSERT_EQ(path.size(), kLongPathBytes);
    const std::string precious = "precious\nlines\n";
    for (bool otherName : {false, true}) {
        for (ConversionKind kind : kEveryConversion) {
            SCOPED_TRACE(std::string(ConversionName(kind)) + (otherName ? ", a second name" : ""));
            WriteBytes(path, precious);
            if (otherName && !FileExists(folder_ + "other.txt.srt")) {
                fs::create_hard_link(path, folder_ + "other.txt.srt");
            }
            EXPECT_NE(ConvertAs(kind, path, path), kConverted);
            EXPECT_EQ(ReadBytes(path), precious);
        }
    }
    // And through a subtitle name that is another name of a short-named source.
    const std::string source = folder_ + "memo.txt";
    const std::string subtitle = LongPath(folder_, kLongPathBytes, ".srt");
    fs::remove(subtitle);
    WriteBytes(source, precious);
    fs::create_hard_link(source, subtitle);
    for (ConversionKind kind : kEveryConversion) {
        SCOPED_TRACE(std::string(ConversionName(kind)) + ", a long second name");
        EXPECT_NE(ConvertAs(kind, source, subtitle), kConverted);
        EXPECT_EQ(ReadBytes(source), precious);
    }
}

// Every byte of the old subtitle goes, whether the new one is shorter by many or by one.
TEST_F(InPlaceSubtitleTest, NothingOfTheOldSubtitleStays) {
    struct Route {
        const char* label;
        std::string subtitle;
        std::string otherName;  // a hard link to the subtitle, or empty
    };
    std::vector<Route> routes = {
        {"a second name", folder_ + "memo.srt", folder_ + "other.srt"},
        {"a path too long for the temporary name", LongPath(folder_, kLongPathBytes, ".srt"), ""},
    };
#ifndef _WIN32
    routes.push_back({"a name too long for the temporary name",
                      folder_ + std::string(250 - 4, 'n') + ".srt", ""});
#endif
    const struct {
        const char* label;
        std::string old;
        std::string source;
        std::string expected;
    } cases[] = {
        {"one byte, emptied", "x", "", ""},
        {"one byte, emptied by a 0x1a", "x",
         "\x1a"
         "A\n",
         ""},
        {"a longer old subtitle", std::string(500, 'o'), "A\n", H1 + "A\r\n\r\n"},
    };
    const std::string source = folder_ + "memo.txt";
    for (const Route& route : routes) {
        for (const auto& c : cases) {
            for (ConversionKind kind : kEveryConversion) {
                SCOPED_TRACE(std::string(route.label) + ", " + c.label + ", " +
                             ConversionName(kind));
                WriteBytes(source, c.source);
                WriteBytes(route.subtitle, c.old);
                if (!route.otherName.empty() && !FileExists(route.otherName)) {
                    fs::create_hard_link(route.subtitle, route.otherName);
                }
                EXPECT_EQ(ConvertAs(kind, source, route.subtitle), kConverted);
                EXPECT_EQ(ReadBytes(route.subtitle), c.expected);
                if (!route.otherName.empty()) {
                    EXPECT_EQ(ReadBytes(route.otherName), c.expected) << "the second name";
                }
                EXPECT_EQ(ReadBytes(source), c.source) << "the source was changed";
                EXPECT_FALSE(FileExists(route.subtitle + ".torvane.tmp"));
            }
        }
    }
}

}  // namespace
