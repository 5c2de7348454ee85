// The source seen through windows of its mapping: each window holds the file's very bytes up
// to its end, and on POSIX a file cut short after it was opened for mapping is mapped only as
// far as it still goes, so that no page past its end is ever touched; the reader then ends
// where the file now ends.
#include <gtest/gtest.h>
#include <stdio.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>

#include "convert/source_reader.h"
#include "convert_fixture.h"
#include "platform/file_map.h"
#include "test_files.h"

namespace {

// Bytes that differ from one offset to the next, so that a window at the wrong place shows.
std::string Pattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

class SourceMapTest : public ScratchFolderTest {
   protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        path_ = folder_ + "memo.txt";
        bytes_ = Pattern(3 * 1024 * 1024 + 123);
        WriteBytes(path_, bytes_);
        stream_ = fopen(path_.c_str(), "rb");
        ASSERT_TRUE(stream_ != nullptr);
        ASSERT_TRUE(OpenSourceMap(&map_, stream_));
    }
    void TearDown() override {
        CloseSourceMap(&map_);
        if (stream_ != nullptr) {
            fclose(stream_);
        }
        EXPECT_TRUE(ReadBytes(path_) == bytes_.substr(0, expectedSize_)) << "the file was changed";
        ScratchFolderTest::TearDown();
    }

    // The window of `bytes` at `offset` holds exactly `expected` bytes of the file there.
    void ExpectWindow(long long offset, size_t bytes, size_t expected) {
        const char* window = MapSourceWindow(&map_, offset, bytes);
        ASSERT_TRUE(window != nullptr) << offset;
        EXPECT_EQ(map_.viewBytes, expected) << offset;
        EXPECT_TRUE(std::string(window, expected) ==
                    bytes_.substr(static_cast<size_t>(offset), expected))
            << offset;
    }

    std::string path_;
    std::string bytes_;
    size_t expectedSize_ = 3 * 1024 * 1024 + 123;
    FILE* stream_ = nullptr;
    SourceMap map_;
};

TEST_F(SourceMapTest, WindowsHoldTheFilesBytes) {
    EXPECT_EQ(map_.fileBytes, static_cast<long long>(bytes_.size()));
    const long long granule = static_cast<long long>(map_.granularity);
    ExpectWindow(0, 2 * 1024 * 1024, 2 * 1024 * 1024);
    ExpectWindow(granule, 1000, 1000);
    // The last window, up to the file's last byte.
    const long long last = (map_.fileBytes - 5000) / granule * granule;
    ExpectWindow(last, static_cast<size_t>(map_.fileBytes - last),
                 static_cast<size_t>(map_.fileBytes - last));
}

#ifndef _WIN32
// Another program cuts the file short once it is open for mapping.
TEST_F(SourceMapTest, AFileCutShortIsMappedOnlyAsFarAsItGoes) {
    const long long granule = static_cast<long long>(map_.granularity);
    expectedSize_ = static_cast<size_t>(2 * granule + 100);
    ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(expectedSize_)), 0);
    ExpectWindow(0, 2 * 1024 * 1024, expectedSize_);
    ExpectWindow(granule, 2 * 1024 * 1024, expectedSize_ - granule);
    ExpectWindow(2 * granule, 5000, 100);
    // From its new end on, nothing is mapped.
    EXPECT_EQ(MapSourceWindow(&map_, 3 * granule, 1000), nullptr);
    EXPECT_EQ(map_.viewBytes, 0u);
    ASSERT_EQ(truncate(path_.c_str(), 0), 0);
    expectedSize_ = 0;
    EXPECT_EQ(MapSourceWindow(&map_, 0, 1000), nullptr);
}

// Read line by line, a file cut short past the window being read: the next window reaches only
// as far as the file now goes, and the reader ends there, with the cut line as its last.
TEST(SourceReaderTest, EndsWhereAFileCutShortNowEnds) {
    const std::string path = MakeScratchFolder() + "memo.txt";
    std::string lines;
    for (int i = 0; lines.size() < 5 * 1024 * 1024; ++i) {
        char line[32];
        snprintf(line, sizeof line, "line %07d\n", i);
        lines += line;
    }
    WriteBytes(path, lines);
    const size_t cut = 3 * 1000 * 1000 + 5;
    FILE* stream = fopen(path.c_str(), "rb");
    ASSERT_TRUE(stream != nullptr);
    static SourceReader reader;
    StartSourceReader(&reader, stream, 0);
    alarm(60);  // a reader that never ends stops the test program instead of the whole run
    std::string read;
    SourceLine line;
    while (read.size() < 1000 * 1000 && ReadSourceLine(&reader, &line)) {
        read.append(line.text, line.length).append(line.endsWithLf ? "\n" : "");
    }
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut)), 0);
    bool lastEndsWithLf = true;
    while (ReadSourceLine(&reader, &line)) {
        read.append(line.text, line.length).append(line.endsWithLf ? "\n" : "");
        lastEndsWithLf = line.endsWithLf;
    }
    alarm(0);
    StopSourceReader(&reader);
    fclose(stream);
    EXPECT_TRUE(read == lines.substr(0, cut)) << read.size() << " bytes read";
    EXPECT_FALSE(lastEndsWithLf);
    EXPECT_TRUE(ReadBytes(path) == lines.substr(0, cut)) << "the file was changed";
}
#endif

}  // namespace
