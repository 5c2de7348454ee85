// The quick search of a mapped source for the marker's bytes: wherever they stand, across
// the edges of the windows it maps, and never found where they do not stand whole.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "convert/file_search.h"
#include "convert/markers.h"
#include "convert/source_reader.h"

namespace {

const std::string kMarker(kShiftJisMarker, kShiftJisMarkerLength);

FileSearch SearchBytes(const std::string& bytes) {
    FILE* file = tmpfile();
    EXPECT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fflush(file);
    rewind(file);
    const FileSearch found = SearchMappedFile(file, kShiftJisMarker, kShiftJisMarkerLength);
    EXPECT_EQ(ftell(file), 0) << "the stream's position is left alone";
    fclose(file);
    return found;
}

// Filler with the marker's first bytes and '<' all through it, so that a search that stops
// at a partial match, or at the first '<', shows.
std::string Filler(size_t length) {
    std::string text;
    while (text.size() < length) {
        text += "<<\x89\xfc line <\n";
    }
    text.resize(length);
    return text;
}

TEST(FileSearchTest, FindsTheMarkerWhereverItStands) {
    // Every window after the first starts a granule (at most 64 KB) before the last one ends.
    const size_t window = kSourceWindowBytes;
    const size_t offsets[] = {
        0,          1,          1000,   4096 - 3,   65536 - 3,      window - 64 * 1024 - 3,
        window - 3, window - 6, window, window + 1, 2 * window - 3, 3 * window + 17};
    for (size_t at : offsets) {
        SCOPED_TRACE(at);
        const std::string head = Filler(at);
        EXPECT_EQ(SearchBytes(head + kMarker + Filler(100)), kFileHoldsBytes);
        EXPECT_EQ(SearchBytes(head + kMarker), kFileHoldsBytes) << "at the very end";
        // All but its last byte, then the file ends or other bytes follow.
        EXPECT_EQ(SearchBytes(head + kMarker.substr(0, 5)), kFileLacksBytes);
        EXPECT_EQ(SearchBytes(head + kMarker.substr(0, 5) + "x" + Filler(10)), kFileLacksBytes);
    }
}

TEST(FileSearchTest, AnEmptyFileIsNotSearched) {
    EXPECT_EQ(SearchBytes(""), kFileNotSearched);
    EXPECT_EQ(SearchBytes("<<"), kFileLacksBytes);
}

}  // namespace
