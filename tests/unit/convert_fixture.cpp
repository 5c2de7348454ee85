/*
 * Builds the inputs and expected outputs the converter tests compare. `EntryPerLine` grows a
 * source and its expected 5-second subtitle in step, and also keeps the lines as one group's body.
 * `ScratchFolderTest` gives each test a fresh folder and removes it afterwards. `ConvertAs` runs
 * one of three converters on the same files at a 5-second interval.
 */
#include "convert_fixture.h"

#include <stdio.h>

#include <filesystem>

#include "test_files.h"

std::string Heading(const char* number, const char* start, const char* end) {
    return std::string(number) + "\r\n" + start + ",000 --> " + end + ",000\r\n";
}

const std::string H1 = Heading("1", "00:00:00", "00:00:05");
const std::string H2 = Heading("2", "00:00:05", "00:00:10");
const std::string H3 = Heading("3", "00:00:10", "00:00:15");
const std::string H4 = Heading("4", "00:00:15", "00:00:20");

void EntryPerLine::Add(const std::string& line, const std::string& body) {
    char heading[96];
    // The post-increment makes the third call start at 10 s, end at 15 s and be numbered 3.
    const int start = 5 * entries++;
    const int end = start + 5;
    snprintf(heading, sizeof(heading), "%d\r\n%02d:%02d:%02d,000 --> %02d:%02d:%02d,000\r\n",
             entries, start / 3600, start / 60 % 60, start % 60, end / 3600, end / 60 % 60,
             end % 60);
    source += line;
    expected += heading + body;
}

void EntryPerLine::Text(const std::string& text) {
    // The expected body ends in a blank CR LF line, but the group body does not.
    Add(text + "\r\n", text + "\r\n\r\n");
    group += text + "\r\n";
}

void EntryPerLine::FillTo(size_t offset) {
    while (source.size() < offset) {
        const size_t left = offset - source.size();
        // Beyond 200 bytes short, lines are 97–101 bytes plus CR LF. Otherwise the last line is
        // `left - 2` bytes, so its CR LF ends exactly at `offset`.
        Text(std::string(left > 200 ? 97 + source.size() % 5 : left - 2, 'f'));
    }
}

void ScratchFolderTest::SetUp() {
    folder_ = MakeScratchFolder();
}

void ScratchFolderTest::TearDown() {
    // The `error_code` overload keeps a failed removal from throwing out of `TearDown`.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

const char* ConversionName(ConversionKind kind) {
    switch (kind) {
        case kConvertPlain: return "plain";
        case kConvertToUtf8: return "utf-8";
        case kConvertTimed: return "timed";
    }
    return "";
}

static void IgnoreEntry(void*) {}
static void IgnoreLine(void*, const char*, size_t) {}
static bool FoundBeat(void*) {
    return true;
}
static EntryTimes FiveSecondBeat(void*, long long index) {
    // Entry index 0 spans 0 to 5000 ms, matching the plain converter's 5-second headings.
    return EntryTimes{index * 5000, index * 5000 + 5000};
}

ConvertOutcome ConvertAs(ConversionKind kind, const std::string& source,
                         const std::string& subtitle) {
    if (kind == kConvertPlain) {
        return ConvertFile(source.c_str(), subtitle.c_str(), 5);
    }
    SourceDecoding decoding;
    decoding.from = kEncodingUnknown;
    if (kind == kConvertToUtf8) {
        return ConvertFileToUtf8(source.c_str(), subtitle.c_str(), 5, &decoding);
    }
    // `FoundBeat` always reports a beat, so every entry is timed by `FiveSecondBeat`.
    static const EntryTimer beat = {nullptr, IgnoreEntry, IgnoreLine, FoundBeat, FiveSecondBeat};
    return ConvertFileTimed(source.c_str(), subtitle.c_str(), false, &decoding, &beat);
}
