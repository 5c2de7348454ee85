// Where the reader's searches look many bytes at once (blocks of 16 and 64 bytes): a line end,
// a NUL, a 0x1A byte or a marker line at every offset of the first blocks, and a 0x1A before a
// marker in a later block, through each conversion. The sources are ASCII with the Shift-JIS
// marker, so that every conversion writes the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "convert_fixture.h"
#include "same_bytes.h"
#include "test_files.h"

namespace {

const std::string kMarker = "<<\x89\xfc\x8d\x73>>";  // <<改行>> in Shift-JIS
// Enough bytes after the place looked at that the searches take whole blocks.
const std::string kTail = std::string(150, 't') + "\n";

class LineStopsTest : public ScratchFolderTest {
   protected:
    void Check(const std::string& label, const std::string& source, const std::string& expected) {
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "memo.srt";
        WriteBytes(sourcePath, source);
        for (ConversionKind kind : kEveryConversion) {
            const std::string trace = label + ", " + ConversionName(kind);
            EXPECT_EQ(ConvertAs(kind, sourcePath, subtitlePath), kConverted) << trace;
            EXPECT_PRED_FORMAT2(SameBytes, expected, ReadBytes(subtitlePath)) << trace;
            EXPECT_PRED_FORMAT2(SameBytes, source, ReadBytes(sourcePath))
                << trace << ": the source was changed";
        }
    }
};

TEST_F(LineStopsTest, EveryOffsetOfTheFirstBlocks) {
    for (size_t at = 0; at < 140; ++at) {
        const std::string text(at, 'a');
        const std::string offset = " at " + std::to_string(at);
        Check("line end" + offset, text + "\n" + kTail,
              H1 + text + "\r\n\r\n" + H2 + kTail.substr(0, 150) + "\r\n\r\n");
        Check("cr lf" + offset, text + "\r\n" + kTail,
              H1 + text + "\r\n\r\n" + H2 + kTail.substr(0, 150) + "\r\n\r\n");
        // A NUL ends the text of its line, and its line end with it.
        Check("nul" + offset, text + std::string(1, '\0') + "zz\n" + kTail,
              H1 + text + "\r\n" + H2 + kTail.substr(0, 150) + "\r\n\r\n");
        // Nothing after a 0x1A byte is read, a marker line included.
        Check("0x1a" + offset, text + "\x1a" + "zz\n" + kMarker + "\n" + kTail,
              at == 0 ? std::string() : H1 + text + "\r\n");
        if (at > 0) {
            // The marker line begins at `at`: the whole file is in groups.
            const std::string before(at - 1, 'a');
            Check("marker" + offset, before + "\n" + kMarker + "\n" + kTail,
                  H1 + before + "\r\n\r\n" + H2 + kTail.substr(0, 150) + "\r\n");
        }
        if (at > 1) {
            // A 0x1A at `at` in the second line, a marker in a later block: one entry per line.
            const std::string second(at - 2, 'b');
            Check("0x1a before a marker" + offset,
                  "a\n" + second + "\x1a" + std::string(80, 'c') + "\n" + kMarker + "\n" + kTail,
                  H1 + "a\r\n\r\n" + (second.empty() ? "" : H2 + second + "\r\n"));
        }
    }
}

}  // namespace
