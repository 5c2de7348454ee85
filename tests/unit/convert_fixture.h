// What the converter tests share: entry headings written out as a reader of the format
// writes them, sources built beside the subtitles they give, and a scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "convert/convert.h"

// The number line and the time line of one entry.
std::string Heading(const char* number, const char* start, const char* end);

// The headings of the first four entries at 5 seconds.
extern const std::string H1;
extern const std::string H2;
extern const std::string H3;
extern const std::string H4;

// A source of lines, one entry each, built beside the subtitle it gives at 5 seconds; and
// its lines of text as the body of one group.
struct EntryPerLine {
    std::string source;
    std::string expected;
    std::string group;
    int entries = 0;

    // A line as the file holds it, and the text and line ends its entry gets.
    void Add(const std::string& line, const std::string& body);
    // A line of text ended by CR LF.
    void Text(const std::string& text);
    // Lines of about a hundred bytes, up to byte `offset` of the file (at least 2 more).
    void FillTo(size_t offset);
};

// A fixture whose every test has a new empty folder, folder_ (ending in a separator), removed
// with all it holds afterwards.
class ScratchFolderTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    std::string folder_;
};

// The three conversions of a source, which share their file handling: at the fixed beat with
// the bytes kept, into UTF-8, and timed (here to the fixed beat's own times, which it writes
// as the fixed beat does, bytes kept).
enum ConversionKind { kConvertPlain, kConvertToUtf8, kConvertTimed };
const ConversionKind kEveryConversion[] = {kConvertPlain, kConvertToUtf8, kConvertTimed};
const char* ConversionName(ConversionKind kind);
// Converts `source` into `subtitle` at 5 seconds in that way.
ConvertOutcome ConvertAs(ConversionKind kind, const std::string& source,
                         const std::string& subtitle);
