// The conversion to UTF-8, through real files: the encoding each source is read in, markers
// in both spellings, cuts that never split a character, U+FFFD with the offset of the first
// byte it replaced, and the refusal of UTF-16. Every case checks the subtitle bytes and
// that the source is byte-for-byte as it was. Expected UTF-8 is written out by hand (each
// character named in a comment), never produced by the code under test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/convert.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"
#include "convert_fixture.h"
#include "same_bytes.h"
#include "test_files.h"

namespace {

const std::string kBom = "\xef\xbb\xbf";
const std::string kFffd = "\xef\xbf\xbd";  // U+FFFD
// "<<改行>>" in each encoding.
const std::string kSjisMarker = "<<\x89\xfc\x8d\x73>>";
const std::string kUtf8Marker = "<<\xe6\x94\xb9\xe8\xa1\x8c>>";
// 表 and ソ: in Shift-JIS both end in 0x5C, the backslash byte.
const std::string kSjisHyo = "\x95\x5c";
const std::string kUtf8Hyo = "\xe8\xa1\xa8";
const std::string kSjisSo = "\x83\x5c";
const std::string kUtf8So = "\xe3\x82\xbd";
// 亜: its trail byte 0x9F is also a lead byte.
const std::string kSjisA = "\x88\x9f";
const std::string kUtf8A = "\xe4\xba\x9c";
const std::string kEmoji = "\xf0\x9f\x98\x80";  // U+1F600, four bytes

const long long kNoReplacement = -1;

std::string Hex(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        char hex[4];
        snprintf(hex, sizeof(hex), "%02x ", byte);
        text += hex;
    }
    return text;
}

std::string Fffds(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kFffd;
    }
    return text;
}

struct Utf8Case {
    const char* label;
    std::string source;
    SourceEncoding from;
    std::string expected;
    long long firstReplaced;  // file offset, or kNoReplacement
    SourceEncoding read;      // the encoding the source must have been read in
};

class Utf8ConvertTest : public ScratchFolderTest {
   protected:
    // Converts `source` as memo.txt and returns the subtitle's bytes, checking that the
    // source was left as it was.
    std::string Convert(const std::string& source, SourceEncoding from,
                        SourceDecoding* conversion) {
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "memo.srt";
        WriteBytes(sourcePath, source);
        conversion->from = from;
        EXPECT_EQ(ConvertFileToUtf8(sourcePath.c_str(), subtitlePath.c_str(), 5, conversion),
                  kConverted);
        EXPECT_PRED_FORMAT2(SameBytes, source, ReadBytes(sourcePath)) << "the source was changed";
        return ReadBytes(subtitlePath);
    }

    void Check(const Utf8Case& c) {
        SourceDecoding conversion;
        EXPECT_PRED_FORMAT2(SameBytes, c.expected, Convert(c.source, c.from, &conversion))
            << c.label;
        EXPECT_EQ(conversion.encoding, c.read) << c.label;
        EXPECT_EQ(conversion.replaced ? conversion.firstReplacedOffset : kNoReplacement,
                  c.firstReplaced)
            << c.label;
    }
};

const SourceEncoding kGuess = kEncodingUnknown;
const SourceEncoding kSjis = kEncodingShiftJis;
const SourceEncoding kUtf8 = kEncodingUtf8;

TEST_F(Utf8ConvertTest, DecidesTheEncodingPerFile) {
    const Utf8Case cases[] = {
        {"ascii is read as shift-jis and passes", "A\r\nB\n", kGuess,
         H1 + "A\r\n\r\n" + H2 + "B\r\n\r\n", kNoReplacement, kSjis},
        {"shift-jis is decoded", kSjisHyo + kSjisSo + "\n", kGuess,
         H1 + kUtf8Hyo + kUtf8So + "\r\n\r\n", kNoReplacement, kSjis},
        {"utf-8 passes", kUtf8Hyo + "\nB\n", kGuess, H1 + kUtf8Hyo + "\r\n\r\n" + H2 + "B\r\n\r\n",
         kNoReplacement, kUtf8},
        // ソ in UTF-8 is E3 82 BD, which Shift-JIS reads as 繧 and ｽ; 0xB1 alone is ｱ.
        {"one byte that utf-8 refuses makes it shift-jis", kUtf8So + "\n\xb1\n", kGuess,
         H1 + "\xe7\xb9\xa7\xef\xbd\xbd\r\n\r\n" + H2 + "\xef\xbd\xb1\r\n\r\n", kNoReplacement,
         kSjis},
        {"byte-order mark is dropped", kBom + "A\n", kGuess, H1 + "A\r\n\r\n", kNoReplacement,
         kUtf8},
        {"byte-order mark alone gives nothing", kBom, kGuess, "", kNoReplacement, kUtf8},
        // U+FEFE begins as the byte-order mark does: it is text.
        {"ef bb be is no byte-order mark",
         "\xef\xbb\xbe"
         "A\n",
         kGuess,
         H1 + "\xef\xbb\xbe"
              "A\r\n\r\n",
         kNoReplacement, kUtf8},
        {"byte-order mark decides even with invalid bytes", kBom + "A\n\x95\x5c\n", kGuess,
         H1 + "A\r\n\r\n" + H2 + kFffd + "\\\r\n\r\n", 5, kUtf8},
        // E6 94 is 謾 and E8 A1 is 陦 in Shift-JIS; B9 is ｹ.
        {"from shift-jis reads valid utf-8 as shift-jis", "\xe6\x94\xb9\xe8\xa1\x8c\n", kSjis,
         H1 + "\xe8\xac\xbe\xef\xbd\xb9\xe9\x99\xa6" + kFffd + "\r\n\r\n", 5, kSjis},
        // EF BB is no character of code page 932: EF alone, then ｻ (BB) and ｿ (BF).
        {"from shift-jis keeps the byte-order mark as bytes", kBom + "A\n", kSjis,
         H1 + kFffd + "\xef\xbd\xbb\xef\xbd\xbf" + "A\r\n\r\n", 0, kSjis},
        {"from utf-8 replaces shift-jis", "A" + kSjisHyo + "\n", kUtf8,
         H1 + "A" + kFffd + "\\\r\n\r\n", 1, kUtf8},
        {"a 0x1a ends what is checked", kUtf8Hyo + "\n\x1a\x95\x5c", kGuess,
         H1 + kUtf8Hyo + "\r\n\r\n", kNoReplacement, kUtf8},
        {"empty", "", kGuess, "", kNoReplacement, kSjis},
    };
    for (const Utf8Case& c : cases) {
        Check(c);
    }
}

// Code page 932 as Windows reads it: its own mappings, the NEC and IBM extensions, the
// user-defined area, two-byte UTF-8, half-width katakana.
TEST_F(Utf8ConvertTest, DecodesCodePage932AsWindowsDoes) {
    const Utf8Case c = {"windows mapping",
                        "\x81\x60\x81\x5f\x81\x7c\x81\x91\x81\x92\x81\xca"  // ～＼－￠￡￢
                        "\x87\x40\xfa\x40\xed\x40\xee\xfc\xf0\x40"          // ①ⅰ纊＂ U+E000
                        "\x81\x8b\x83\x9f\xa1\xdf\n",                       // °Α｡ﾟ
                        kGuess,
                        H1 + "\xef\xbd\x9e\xef\xbc\xbc\xef\xbc\x8d\xef\xbf\xa0\xef\xbf\xa1"
                             "\xef\xbf\xa2\xe2\x91\xa0\xe2\x85\xb0\xe7\xba\x8a\xef\xbc\x82"
                             "\xee\x80\x80\xc2\xb0\xce\x91\xef\xbd\xa1\xef\xbe\x9f\r\n\r\n",
                        kNoReplacement,
                        kSjis};
    Check(c);
}

TEST_F(Utf8ConvertTest, ReplacesWhatCannotBeDecoded) {
    const Utf8Case cases[] = {
        // Shift-JIS: single bytes some systems decode and others do not, a lead byte alone,
        // a lead whose pair is undefined (0x85 0x40: then '@' is read on its own).
        {"refused single bytes, after a cr lf", "X\r\nA\x80\xa0\xfd\xfe\xff\n", kGuess,
         H1 + "X\r\n\r\n" + H2 + "A" + kFffd + kFffd + kFffd + kFffd + kFffd + "\r\n\r\n", 4,
         kSjis},
        {"lead byte before the line end", "AB\n\x81\r\nC\n", kGuess,
         H1 + "AB\r\n\r\n" + H2 + kFffd + "\r\n\r\n" + H3 + "C\r\n\r\n", 3, kSjis},
        {"lead byte at the end of the file", kSjisHyo + "\x81", kGuess,
         H1 + kUtf8Hyo + kFffd + "\r\n", 2, kSjis},
        {"undefined pair", "\x85\x40\n", kGuess, H1 + kFffd + "@\r\n\r\n", 0, kSjis},
        // UTF-8 (a byte-order mark decides it): one U+FFFD per maximal ill-formed subpart,
        // and offsets that count the byte-order mark.
        {"truncated sequence", kBom + "A\xe6\x94\n", kGuess, H1 + "A" + kFffd + "\r\n\r\n", 4,
         kUtf8},
        {"overlong form", kBom + "\xc0\xaf\n", kGuess, H1 + kFffd + kFffd + "\r\n\r\n", 3, kUtf8},
        {"surrogate", kBom + "\xed\xa0\x80\n", kGuess, H1 + kFffd + kFffd + kFffd + "\r\n\r\n", 3,
         kUtf8},
        {"past U+10FFFF", kBom + "\xf4\x90\x80\x80\n", kGuess,
         H1 + kFffd + kFffd + kFffd + kFffd + "\r\n\r\n", 3, kUtf8},
        {"truncated four bytes", kBom + "\xf0\x9f\x98x\n", kGuess, H1 + kFffd + "x\r\n\r\n", 3,
         kUtf8},
        // Forms that are no UTF-8: each maximal ill-formed subpart, or stray byte, is one
        // U+FFFD.
        {"overlong e0, after the byte-order mark", kBom + "\xe0\x80\xaf\n", kGuess,
         H1 + kFffd + kFffd + kFffd + "\r\n\r\n", 3, kUtf8},
        {"overlong e0 at its upper edge", kBom + "ab\xe0\x9f\xbf\xe0\xa0\x80\n", kGuess,
         H1 + "ab" + kFffd + kFffd + kFffd + "\xe0\xa0\x80\r\n\r\n", 5, kUtf8},
        {"overlong f0", kBom + "\xf0\x80\x80\x80\xf0\x8f\xbf\xbf" + kEmoji + "\n", kGuess,
         H1 + Fffds(8) + kEmoji + "\r\n\r\n", 3, kUtf8},
        {"leads f5 to f7", kBom + "x\xf5\x80\x80\x80\xf6\x90\xf7\xbf\xbf\xbf\n", kGuess,
         H1 + "x" + Fffds(10) + "\r\n\r\n", 4, kUtf8},
        {"c0 and c1 after a three-byte lead", kBom + "\xe1\xc0\x80\xe9\xc1\xbf\xe1\x80\xc0\n",
         kGuess, H1 + Fffds(8) + "\r\n\r\n", 3, kUtf8},
        {"c0 and c1 after a three-byte lead, read as utf-8 when asked",
         "ok\n" + kUtf8Hyo + "\xe1\xc0\x80" + kUtf8Hyo + "\xec\xc1\xbf\n", kUtf8,
         H1 + "ok\r\n\r\n" + H2 + kUtf8Hyo + kFffd + kFffd + kFffd + kUtf8Hyo + kFffd + kFffd +
             kFffd + "\r\n\r\n",
         6, kUtf8},
        {"the shift-jis marker is no marker in utf-8", kBom + "A\n" + kSjisMarker + "\n", kGuess,
         H1 + "A\r\n\r\n" + H2 + "<<" + kFffd + kFffd + kFffd + "s>>\r\n\r\n", 7, kUtf8},
        // What is not written is not decoded: bytes after a NUL, or after a 0x1A.
        {"bytes after a nul", std::string("A\0\x80\nB\x80\n", 7), kGuess,
         H1 + "A\r\n" + H2 + "B" + kFffd + "\r\n\r\n", 5, kSjis},
        {"bytes after a 0x1a", "A\n\x1a\x80", kGuess, H1 + "A\r\n\r\n", kNoReplacement, kSjis},
        {"nul before the only bad byte", std::string("A\0\x80\n", 4), kGuess, H1 + "A\r\n",
         kNoReplacement, kSjis},
    };
    for (const Utf8Case& c : cases) {
        Check(c);
    }
}

TEST_F(Utf8ConvertTest, FindsMarkersInTheSourcesEncoding) {
    const Utf8Case cases[] = {
        {"utf-8 groups", kUtf8Hyo + "\nB\n" + kUtf8Marker + "\r\nC\n" + kUtf8Marker + "\n", kGuess,
         H1 + kUtf8Hyo + "\r\nB\r\n\r\n" + H2 + "C\r\n\r\n", kNoReplacement, kUtf8},
        {"shift-jis groups", kSjisHyo + "\nB\n" + kSjisMarker + "\nC\n", kGuess,
         H1 + kUtf8Hyo + "\r\nB\r\n\r\n" + H2 + "C\r\n", kNoReplacement, kSjis},
        {"the only marker follows the byte-order mark", kBom + kUtf8Marker + "\nA\nB\n", kGuess,
         H1 + kUtf8Marker + "\r\nA\r\nB\r\n", kNoReplacement, kUtf8},
        {"the utf-8 marker is text in shift-jis", kSjisHyo + "\n" + kUtf8Marker + "\n", kSjis,
         H1 + kUtf8Hyo + "\r\n\r\n" + H2 + "<<\xe8\xac\xbe\xef\xbd\xb9\xe9\x99\xa6" + kFffd +
             ">>\r\n\r\n",
         10, kSjis},
        // All but the last byte of a marker: text, whether or not the file has groups.
        // "<<改衍" in UTF-8 and "<<改衡" in Shift-JIS.
        {"seven utf-8 marker bytes do not close a group",
         kUtf8Hyo + "\n<<\xe6\x94\xb9\xe8\xa1\x8d\nB\n" + kUtf8Marker + "\nC\n", kGuess,
         H1 + kUtf8Hyo + "\r\n<<\xe6\x94\xb9\xe8\xa1\x8d\r\nB\r\n\r\n" + H2 + "C\r\n",
         kNoReplacement, kUtf8},
        {"seven utf-8 marker bytes do not group", kUtf8Hyo + "\n<<\xe6\x94\xb9\xe8\xa1\x8d\nB\n",
         kGuess,
         H1 + kUtf8Hyo + "\r\n\r\n" + H2 + "<<\xe6\x94\xb9\xe8\xa1\x8d\r\n\r\n" + H3 + "B\r\n\r\n",
         kNoReplacement, kUtf8},
        {"five shift-jis marker bytes do not close a group",
         kSjisHyo + "\n<<\x89\xfc\x8d\x74\nB\n" + kSjisMarker + "\nC\n", kGuess,
         H1 + kUtf8Hyo + "\r\n<<\xe6\x94\xb9\xe8\xa1\xa1\r\nB\r\n\r\n" + H2 + "C\r\n",
         kNoReplacement, kSjis},
        {"five shift-jis marker bytes do not group", kSjisHyo + "\n<<\x89\xfc\x8d\x74\nB\n", kGuess,
         H1 + kUtf8Hyo + "\r\n\r\n" + H2 + "<<\xe6\x94\xb9\xe8\xa1\xa1\r\n\r\n" + H3 + "B\r\n\r\n",
         kNoReplacement, kSjis},
        {"a marker in the middle of a line is text", "A " + kUtf8Marker + "\n", kGuess,
         H1 + "A " + kUtf8Marker + "\r\n\r\n", kNoReplacement, kUtf8},
        {"a nul hides the marker", std::string("\xe6\x94\xb9\n<<\xe6\0\xb9\xe8\xa1\x8c\nA\n", 15),
         kUtf8, H1 + "\xe6\x94\xb9\r\n\r\n" + H2 + "<<" + kFffd + "\r\n" + H3 + "A\r\n\r\n", 6,
         kUtf8},
    };
    for (const Utf8Case& c : cases) {
        Check(c);
    }
}

// Where the 9,999-byte cut of a long line falls inside a character, the piece ends before
// it and the next begins with it.
TEST_F(Utf8ConvertTest, CutsLongLinesBetweenCharacters) {
    const std::string a9996(9996, 'a');
    const std::string a9997(9997, 'a');
    const std::string a9998(9998, 'a');
    const std::string b9996(9996, 'b');
    std::string a4999;  // 亜 4,999 times: 9,998 bytes
    for (int i = 0; i < 4999; ++i) {
        a4999 += kUtf8A;
    }
    std::string sjisA10000;
    for (int i = 0; i < 10000; ++i) {
        sjisA10000 += kSjisA;
    }
    // A cut piece of a line ends its entry with one line end, as in a drop.
    const Utf8Case cases[] = {
        {"utf-8, one byte in", a9998 + kUtf8Hyo + "\n", kGuess,
         H1 + a9998 + "\r\n" + H2 + kUtf8Hyo + "\r\n\r\n", kNoReplacement, kUtf8},
        {"utf-8, two bytes in", a9997 + kUtf8Hyo + "x\n", kGuess,
         H1 + a9997 + "\r\n" + H2 + kUtf8Hyo + "x\r\n\r\n", kNoReplacement, kUtf8},
        {"utf-8, three bytes in", a9996 + kEmoji + "\n", kGuess,
         H1 + a9996 + "\r\n" + H2 + kEmoji + "\r\n\r\n", kNoReplacement, kUtf8},
        {"utf-8 ending at the cut", a9996 + kUtf8Hyo + "x\n", kGuess,
         H1 + a9996 + kUtf8Hyo + "\r\n" + H2 + "x\r\n\r\n", kNoReplacement, kUtf8},
        {"utf-8, an ill-formed part that ends at the cut stays", a9998 + "\xe8x\n", kUtf8,
         H1 + a9998 + kFffd + "\r\n" + H2 + "x\r\n\r\n", 9998, kUtf8},
        {"utf-8, an ill-formed part across the cut moves", a9997 + "\xf0\x9f\x98x\n", kUtf8,
         H1 + a9997 + "\r\n" + H2 + kFffd + "x\r\n\r\n", 9997, kUtf8},
        {"utf-8 in a group", "A\n" + a9998 + kUtf8Hyo + "\n" + kUtf8Marker + "\n", kGuess,
         H1 + "A\r\n" + a9998 + kUtf8Hyo + "\r\n\r\n", kNoReplacement, kUtf8},
        {"shift-jis, one byte in", a9998 + kSjisHyo + "\n", kGuess,
         H1 + a9998 + "\r\n" + H2 + kUtf8Hyo + "\r\n\r\n", kNoReplacement, kSjis},
        {"shift-jis, a trail byte that looks like a lead", a9997 + kSjisA + kSjisA + "\n", kGuess,
         H1 + a9997 + kUtf8A + "\r\n" + H2 + kUtf8A + "\r\n\r\n", kNoReplacement, kSjis},
        {"shift-jis, a lead without its pair stays", a9998 + "\x85\x40\n", kGuess,
         H1 + a9998 + kFffd + "\r\n" + H2 + "@\r\n\r\n", 9998, kSjis},
        {"shift-jis, every cut moved", sjisA10000 + "\n", kGuess,
         H1 + a4999 + "\r\n" + H2 + a4999 + "\r\n" + H3 + kUtf8A + kUtf8A + "\r\n\r\n",
         kNoReplacement, kSjis},
        // Backing up can add a piece: the rest of this line is 9,999 bytes, which is cut.
        {"backing up adds a piece", a9998 + kUtf8Hyo + b9996 + "\n", kGuess,
         H1 + a9998 + "\r\n" + H2 + kUtf8Hyo + b9996 + "\r\n" + H3 + "\r\n\r\n", kNoReplacement,
         kUtf8},
    };
    for (const Utf8Case& c : cases) {
        Check(c);
    }
}

// A marker that begins a piece of a long line: where the pieces begin depends on the
// encoding, so only the encoding's own reader can tell.
TEST_F(Utf8ConvertTest, FindsMarkersAtPiecesOfLongLines) {
    const std::string a9998(9998, 'a');
    const std::string a9999(9999, 'a');
    const std::string b9996(9996, 'b');
    const std::string b9997(9997, 'b');
    const Utf8Case cases[] = {
        {"utf-8, a marker where the second piece begins", a9999 + kUtf8Marker + "\nB\n", kGuess,
         H1 + a9999 + "\r\n" + H2 + "B\r\n", kNoReplacement, kUtf8},
        // 表 moves the second cut one byte back, onto the marker.
        {"utf-8, a marker where a moved piece begins",
         a9998 + kUtf8Hyo + b9996 + kUtf8Marker + "\nC\n", kGuess,
         H1 + a9998 + kUtf8Hyo + b9996 + "\r\n" + H2 + "C\r\n", kNoReplacement, kUtf8},
        // The same marker one byte later: a drop would cut there, this reader does not.
        {"utf-8, a marker where a drop's piece begins",
         a9998 + kUtf8Hyo + b9997 + kUtf8Marker + "\nC\n", kGuess,
         H1 + a9998 + "\r\n" + H2 + kUtf8Hyo + b9996 + "\r\n" + H3 + "b" + kUtf8Marker +
             "\r\n\r\n" + H4 + "C\r\n\r\n",
         kNoReplacement, kUtf8},
        {"shift-jis, a marker where a moved piece begins",
         a9998 + kSjisHyo + std::string(9997, 'b') + kSjisMarker + "\nC\n", kGuess,
         H1 + a9998 + kUtf8Hyo + b9997 + "\r\n" + H2 + "C\r\n", kNoReplacement, kSjis},
    };
    for (const Utf8Case& c : cases) {
        Check(c);
    }
}

// Reads of the first pass end every kSourceBufferBytes or so: a character, a marker or a
// byte-order check split between two reads is still seen whole.
TEST_F(Utf8ConvertTest, ScansAcrossReads) {
    for (size_t shift = 0; shift < 16; ++shift) {
        // Short lines up to a point near the end of the first read, then a UTF-8 character
        // and a UTF-8 marker line placed across it.
        std::string source;
        std::string group;
        while (source.size() + 120 < kSourceBufferBytes - shift) {
            const std::string line(60 + source.size() % 37, 'f');
            source += line + "\n";
            group += line + "\r\n";
        }
        const std::string fill(kSourceBufferBytes - shift - source.size() - 1, 'g');
        source += fill + kUtf8Hyo + "\n" + kUtf8Marker + "\nB\n";
        group += fill + kUtf8Hyo + "\r\n";
        SourceDecoding conversion;
        EXPECT_EQ(Convert(source, kGuess, &conversion), H1 + group + "\r\n" + H2 + "B\r\n")
            << "shift " << shift;
        EXPECT_EQ(conversion.encoding, kUtf8) << "shift " << shift;
    }
}

// A text is guessed to be UTF-8 only when every character of it is well-formed: each form
// here, after a valid 表 and before a line end (or at the very end), decides the encoding.
TEST_F(Utf8ConvertTest, GuessesUtf8OnlyForWellFormedText) {
    const struct {
        std::string form;
        SourceEncoding read;
    } cases[] = {
        {"\xe0\xa0\x80", kUtf8},
        {"\xed\x9f\xbf", kUtf8},
        {"\xef\xbf\xbf", kUtf8},
        {"\xf0\x90\x80\x80", kUtf8},
        {"\xf4\x8f\xbf\xbf", kUtf8},
        {"\xc2\x80", kUtf8},
        {"\xdf\xbf", kUtf8},
        {"\xe0\x80\xaf", kSjis},
        {"\xe0\x9f\xbf", kSjis},
        {"\xf0\x80\x80\x80", kSjis},
        {"\xf0\x8f\xbf\xbf", kSjis},
        {"\xf5\x80\x80\x80", kSjis},
        {"\xf6\x80\x80\x80", kSjis},
        {"\xf7\xbf\xbf\xbf", kSjis},
        {"\xf8\x88\x80\x80", kSjis},
        {"\xe1\xc0\x80", kSjis},
        {"\xe1\x80\xc0", kSjis},
        {"\xec\xc1\xbf", kSjis},
        {"\xe1\xbf\xc1", kSjis},
        {"\xed\xa0\x80", kSjis},
        {"\xf4\x90\x80\x80", kSjis},
        {"\xc0\xaf", kSjis},
        {"\xc1\xbf", kSjis},
        {"\xe1\x80", kSjis},
        {"\xf1\x80\x80", kSjis},
        {"\x80", kSjis},
        {"\xc2", kSjis},
    };
    for (const auto& c : cases) {
        for (const char* end : {"\n", "\nok\n", ""}) {
            SourceDecoding conversion;
            Convert(kUtf8Hyo + c.form + end, kGuess, &conversion);
            EXPECT_EQ(conversion.encoding, c.read) << Hex(c.form) << " then '" << end << "'";
        }
    }
}

// A byte that is no UTF-8 decides for Shift-JIS, however much valid UTF-8 follows it, and
// wherever the reads of the first pass cut that UTF-8.
TEST_F(Utf8ConvertTest, OneInvalidByteIsEnoughInALongFile) {
    for (size_t shift = 0; shift < 3; ++shift) {
        std::string source = "\xb1" + std::string(shift, 'x') + "\n";  // ｱ
        while (source.size() < 2 * kSourceBufferBytes + 100) {
            source += kUtf8Hyo;
            if (source.size() % 97 < 3) {
                source += "\n";
            }
        }
        SourceDecoding conversion;
        Convert(source + "\n", kGuess, &conversion);
        EXPECT_EQ(conversion.encoding, kSjis) << "shift " << shift;
        EXPECT_FALSE(conversion.replaced) << "shift " << shift;
    }
}

// The first pass reads the source in reads of kSourceBufferBytes: what it finds after the
// first read, and at the edge between two reads, counts as much as what is in the first.
TEST_F(Utf8ConvertTest, FindsUtf8MarkersWithTheRealReads) {
    const size_t read = kSourceBufferBytes;
    // A Shift-JIS marker's spelling early (no marker in UTF-8), the real marker after the
    // first read: the file is grouped, whether a byte-order mark or --from says UTF-8.
    for (size_t at : {read + 100, 2 * read + 3, 3 * read - 7}) {
        for (bool bom : {true, false}) {
            EntryPerLine lines;
            lines.source = bom ? kBom : "";
            lines.Text("A");
            const size_t sjisAt = lines.source.size() + 2;
            lines.source += kSjisMarker + "\n";
            lines.group += "<<" + Fffds(3) + "s>>\r\n";
            lines.FillTo(at);
            const Utf8Case c = {"a utf-8 marker late, a shift-jis one early",
                                lines.source + kUtf8Marker + "\nB\n",
                                bom ? kGuess : kUtf8,
                                H1 + lines.group + "\r\n" + H2 + "B\r\n",
                                static_cast<long long>(sjisAt),
                                kUtf8};
            Check(c);
        }
    }
    // The mirror: a Shift-JIS source, the UTF-8 spelling early, the real marker late.
    for (size_t at : {read + 100, 2 * read + 3}) {
        EntryPerLine lines;
        lines.Add("\xb1\n", "\xef\xbd\xb1\r\n");  // ｱ
        lines.group = "\xef\xbd\xb1\r\n";
        const size_t lone = lines.source.size() + 7;  // 0x8C, a lead byte without its pair
        lines.source += kUtf8Marker + "\n";
        lines.group += "<<\xe8\xac\xbe\xef\xbd\xb9\xe9\x99\xa6" + kFffd + ">>\r\n";
        lines.FillTo(at);
        const Utf8Case c = {"a shift-jis marker late, a utf-8 one early",
                            lines.source + kSjisMarker + "\nB\n",
                            kGuess,
                            H1 + lines.group + "\r\n" + H2 + "B\r\n",
                            static_cast<long long>(lone),
                            kSjis};
        Check(c);
    }
    // The only marker begins the second piece of a long line that lies after the first read,
    // or across its edge.
    for (size_t at : {read + 5000, read + 9999, read - 4000, 2 * read - 9999}) {
        const std::string longLine(kMaxReadLineBytes, 'L');
        EntryPerLine lines;
        lines.Text(kUtf8Hyo);
        lines.FillTo(at - kMaxReadLineBytes);
        const Utf8Case c = {"a marker begins a long line's piece after the first read",
                            lines.source + longLine + kUtf8Marker + "\nB\n",
                            kGuess,
                            H1 + lines.group + longLine + "\r\n" + H2 + "B\r\n",
                            kNoReplacement,
                            kUtf8};
        Check(c);
    }
}

// A 0x1A byte ends what the first pass looks at, wherever it falls in a later read: bytes
// that are no UTF-8 and a marker after it change nothing.
TEST_F(Utf8ConvertTest, TheFirstPassStopsAt0x1AInALaterRead) {
    const size_t read = kSourceBufferBytes;
    for (size_t at = 2 * read - 24; at <= 2 * read + 2; ++at) {
        EntryPerLine lines;
        lines.Text(kUtf8Hyo);
        lines.FillTo(at);
        const Utf8Case c = {"0x1a in a later read",
                            lines.source + "\x1a\x80\n" + kUtf8Marker + "\nB\n",
                            kGuess,
                            lines.expected,
                            kNoReplacement,
                            kUtf8};
        Check(c);
    }
}

// A marker's spelling inside a line whose '<' lies at each offset near the edges between
// reads, with no LF before it: text, in both encodings.
TEST_F(Utf8ConvertTest, AMarkerSpellingAtAReadsEdgeInsideALineIsText) {
    const size_t read = kSourceBufferBytes;
    for (size_t edge : {read, 2 * read}) {
        for (size_t at = edge - 24; at <= edge + 8; ++at) {
            for (bool utf8 : {true, false}) {
                EntryPerLine lines;
                // 表 in UTF-8 or ｱ in Shift-JIS decides the encoding.
                lines.Add(utf8 ? kUtf8Hyo + "\n" : "\xb1\n",
                          (utf8 ? kUtf8Hyo : "\xef\xbd\xb1") + "\r\n\r\n");
                lines.FillTo(at - 120);
                const std::string before(at - lines.source.size(), 'x');
                // 改行 in Shift-JIS decodes to the same characters as in UTF-8.
                lines.Add(before + (utf8 ? kUtf8Marker : kSjisMarker) + "\n",
                          before + kUtf8Marker + "\r\n\r\n");
                lines.Add("C\n", "C\r\n\r\n");
                SourceDecoding conversion;
                EXPECT_PRED_FORMAT2(SameBytes, lines.expected,
                                    Convert(lines.source, kGuess, &conversion))
                    << (utf8 ? "utf-8" : "shift-jis") << ", '<' at " << at;
                EXPECT_EQ(conversion.encoding, utf8 ? kUtf8 : kSjis);
            }
        }
    }
}

// One SourceDecoding for several files, as a run of the converter might use: nothing found
// in one file (the encoding, groups, a replaced byte) is kept for the next.
TEST_F(Utf8ConvertTest, NothingCarriesOverToTheNextFile) {
    const std::string a9999(kMaxReadLineBytes, 'a');
    std::string utf8Hyos;  // 表 3,400 times: 10,200 bytes, one read line and a piece
    std::string sjisAs;    // 亜 5,100 times
    std::string utf8As;
    for (int i = 0; i < 3400; ++i) {
        utf8Hyos += kUtf8Hyo;
    }
    for (int i = 0; i < 5100; ++i) {
        sjisAs += kSjisA;
        utf8As += kUtf8A;
    }
    const Utf8Case cases[] = {
        {"utf-8 groups with a bad byte", kBom + "A\x80\n" + kUtf8Marker + "\nB\n", kGuess,
         H1 + "A" + kFffd + "\r\n\r\n" + H2 + "B\r\n", 4, kUtf8},
        {"plain shift-jis", kSjisHyo + "\nB\n", kGuess,
         H1 + kUtf8Hyo + "\r\n\r\n" + H2 + "B\r\n\r\n", kNoReplacement, kSjis},
        {"shift-jis groups in a long line", "\xb1\n" + a9999 + kSjisMarker + "\nB\n", kGuess,
         H1 + "\xef\xbd\xb1\r\n" + a9999 + "\r\n" + H2 + "B\r\n", kNoReplacement, kSjis},
        {"a long line without markers", kUtf8Hyo + "\n" + a9999 + "b\n", kGuess,
         H1 + kUtf8Hyo + "\r\n\r\n" + H2 + a9999 + "\r\n" + H3 + "b\r\n\r\n", kNoReplacement,
         kUtf8},
        {"shift-jis with a bad byte", "\xb1\n\x80\n", kGuess,
         H1 + "\xef\xbd\xb1\r\n\r\n" + H2 + kFffd + "\r\n\r\n", 2, kSjis},
        {"ascii", "A\n", kGuess, H1 + "A\r\n\r\n", kNoReplacement, kSjis},
        // A last line of exactly 9,999 bytes has nothing after it, whatever the files before
        // left in memory: here the rest of a 表 or of a 亜 where its next byte would be.
        {"utf-8, longer than a read line", "x" + utf8Hyos + "\n", kGuess,
         H1 + "x" + utf8Hyos.substr(0, 3332 * 3) + "\r\n" + H2 + utf8Hyos.substr(3332 * 3) +
             "\r\n\r\n",
         kNoReplacement, kUtf8},
        {"utf-8, a last line of 9,999 bytes ending in part of a character",
         a9999.substr(2) + "\xe8\xa1", kUtf8, H1 + a9999.substr(2) + kFffd + "\r\n", 9997, kUtf8},
        {"shift-jis, longer than a read line", sjisAs + "\n", kGuess,
         H1 + utf8As.substr(0, 4999 * 3) + "\r\n" + H2 + utf8As.substr(4999 * 3) + "\r\n\r\n",
         kNoReplacement, kSjis},
        {"shift-jis, a last line of 9,999 bytes ending in a lead byte", a9999.substr(1) + "\x88",
         kGuess, H1 + a9999.substr(1) + kFffd + "\r\n", 9998, kSjis},
    };
    SourceDecoding conversion;
    for (const Utf8Case& c : cases) {
        EXPECT_PRED_FORMAT2(SameBytes, c.expected, Convert(c.source, c.from, &conversion))
            << c.label;
        EXPECT_EQ(conversion.encoding, c.read) << c.label;
        EXPECT_EQ(conversion.replaced ? conversion.firstReplacedOffset : kNoReplacement,
                  c.firstReplaced)
            << c.label;
    }
}

// Subtitles several times the size of the write buffer, from texts that never repeat
// themselves, so that a part written twice or skipped where the buffer is flushed shows: in
// each way a line is written (decoded from Shift-JIS, repaired UTF-8, UTF-8 copied as it is).
TEST_F(Utf8ConvertTest, WritesSubtitlesLargerThanTheBuffer) {
    std::string digits;
    for (int n = 0; digits.size() < 12000; ++n) {
        digits += std::to_string(n);
    }
    const struct {
        const char* label;
        std::string hyo;       // 表 in the source
        std::string firstEnd;  // what ends the first line: an LF, or a bad byte and an LF
        SourceEncoding from;
        long long firstReplaced;
    } cases[] = {
        {"shift-jis", kSjisHyo, "\n", kGuess, kNoReplacement},
        {"utf-8 with a bad byte", kUtf8Hyo, "\x80\n", kUtf8, 7000 + 3},
        {"utf-8", kUtf8Hyo, "\n", kGuess, kNoReplacement},
    };
    for (const auto& c : cases) {
        EntryPerLine lines;
        for (int i = 0; i < 300; ++i) {
            const std::string text = digits.substr(i * 7, 7000 + i * 37 % 1999);
            const bool bad = i == 0 && c.firstEnd != "\n";
            lines.Add(text + c.hyo + (i == 0 ? c.firstEnd : "\n"),
                      text + kUtf8Hyo + (bad ? kFffd : "") + "\r\n\r\n");
        }
        EXPECT_GT(lines.expected.size(), 2 * kSubtitleBufferBytes) << c.label;
        Check({c.label, lines.source, c.from, lines.expected, c.firstReplaced,
               c.from == kGuess && c.hyo == kSjisHyo ? kSjis : kUtf8});
    }
}

TEST_F(Utf8ConvertTest, RefusesUtf16BeforeTouchingTheSubtitle) {
    const std::string sources[] = {std::string("\xff\xfe"
                                               "A\0\n\0",
                                               6),
                                   std::string("\xfe\xff\0A\0\n", 6),
                                   // Only the byte-order mark.
                                   "\xff\xfe", "\xfe\xff"};
    const std::string older = "an older subtitle\r\n";
    for (const std::string& source : sources) {
        for (SourceEncoding from : {kGuess, kSjis, kUtf8}) {
            WriteBytes(folder_ + "memo.txt", source);
            WriteBytes(folder_ + "memo.srt", older);
            SourceDecoding conversion;
            conversion.from = from;
            EXPECT_EQ(ConvertFileToUtf8((folder_ + "memo.txt").c_str(),
                                        (folder_ + "memo.srt").c_str(), 5, &conversion),
                      kSourceIsUtf16);
            EXPECT_EQ(ReadBytes(folder_ + "memo.srt"), older);
            EXPECT_EQ(ReadBytes(folder_ + "memo.txt"), source);
        }
        std::filesystem::remove(folder_ + "memo.srt");
        SourceDecoding conversion;
        conversion.from = kGuess;
        EXPECT_EQ(ConvertFileToUtf8((folder_ + "memo.txt").c_str(), (folder_ + "memo.srt").c_str(),
                                    5, &conversion),
                  kSourceIsUtf16);
        EXPECT_FALSE(FileExists(folder_ + "memo.srt"));
    }
}

// The table against what both systems were seen to agree on: 9,604 pairs, and of the
// single bytes from 0x80 up only the half-width katakana 0xA1-0xDF, the bytes that not
// every system decodes left out.
TEST(Cp932TableTest, HoldsTheCodePage) {
    const Cp932Table* table = LoadCp932Table();
    ASSERT_TRUE(table != nullptr);
    int pairs = 0;
    for (int lead = 0x80; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                            static_cast<unsigned char>(trail)};
            pairs += (table->pair[Cp932PairIndex(bytes)].form & kUnitTwoBytes) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(pairs, 9604);
    std::string singles;
    for (int byte = 0x80; byte < 256; ++byte) {
        if ((table->single[byte].form & kUnitUndefined) == 0) {
            singles += static_cast<char>(byte);
        }
    }
    std::string katakana;
    for (int byte = 0xA1; byte <= 0xDF; ++byte) {
        katakana += static_cast<char>(byte);
    }
    EXPECT_EQ(singles, katakana);
}

}  // namespace
