// torvane-convert.exe's reading of the wide command line and of its wildcards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_command_line.h"

namespace {

// One entry per split argument: arguments and expand share an index.
struct Split {
    std::vector<std::wstring> arguments;
    std::vector<bool> expand;
};

// Splits a line and copies out each argument. The buffer is the line's length plus its terminator,
// each start is an offset into it, and each argument is read up to the NUL that ends it.
Split SplitLine(const wchar_t* line) {
    std::vector<wchar_t> text(wcslen(line) + 1);
    SplitArgument arguments[64];
    const int count = SplitCommandLine(line, text.data(), (int)text.size(), arguments, 64);
    Split split;
    for (int i = 0; i < count; ++i) {
        split.arguments.push_back(text.data() + arguments[i].start);
        split.expand.push_back(arguments[i].expand);
    }
    return split;
}

struct SplitCase {
    const wchar_t* line;
    std::vector<std::wstring> arguments;
};

// The C runtime's documented examples, and the program's name, whose quotes only group.
TEST(SplitCommandLine, BackslashesAndQuotes) {
    // In the line text, three backslashes then a quote give one backslash and a literal quote
    // (a\\\"b reads a\"b). Four then a quote give two backslashes and open quoting. Backslashes
    // before anything else stay as written. Inside quotes a doubled quote is one literal quote
    // with quoting left on, so a"b"" c d is the single argument ab" c d.
    const SplitCase cases[] = {
        {L"p \"a b c\" d e", {L"p", L"a b c", L"d", L"e"}},
        {L"p \"ab\\\"c\" \"\\\\\" d", {L"p", L"ab\"c", L"\\", L"d"}},
        {L"p a\\\\\\b d\"e f\"g h", {L"p", L"a\\\\\\b", L"de fg", L"h"}},
        {L"p a\\\\\\\"b c d", {L"p", L"a\\\"b", L"c", L"d"}},
        {L"p a\\\\\\\\\"b c\" d e", {L"p", L"a\\\\b c", L"d", L"e"}},
        {L"p a\"b\"\" c d", {L"p", L"ab\" c d"}},
        {L"p \"\" \t x  ", {L"p", L"", L"x"}},
        {L"p \"unclosed x", {L"p", L"unclosed x"}},
        {L"\"C:\\Program Files\\t.exe\" a", {L"C:\\Program Files\\t.exe", L"a"}},
        {L"C:\\dir\\\"t.exe\" a", {L"C:\\dir\\t.exe", L"a"}},
        {L"t.exe", {L"t.exe"}},
    };
    for (const SplitCase& c : cases) {
        // Streaming the line names the failing case.
        EXPECT_EQ(SplitLine(c.line).arguments, c.arguments) << c.line;
    }
}

// Only the last component's wildcards expand, and none written inside quotes.
TEST(SplitCommandLine, WhichArgumentsExpand) {
    // In "a*"b*.txt the quoted star alone keeps the unquoted one from expanding. Quotes only in
    // the folder part, as in "sub dir"\*.txt, do not count. In \"*.txt the backslash makes the
    // quote literal, leaving the star unquoted.
    const struct {
        const wchar_t* argument;
        bool expand;
    } cases[] = {
        {L"*.txt", true},         {L"a?.txt", true},
        {L"sub\\*.txt", true},    {L"sub/*.txt", true},
        {L"C:*.txt", true},       {L"\"sub dir\"\\*.txt", true},
        {L"\"o\"n*.txt", true},   {L"\"*.txt\"", false},
        {L"one\"*\".txt", false}, {L"\"a*\"b*.txt", false},
        {L"d*\\a.txt", false},    {L"a.txt", false},
        {L"\\\"*.txt", true},     {L"\"sub dir\\*.txt\"", false},
    };
    for (const auto& c : cases) {
        // The program's name goes first so each case is split as an argument, not as the name.
        const std::wstring line = std::wstring(L"p ") + c.argument;
        const Split split = SplitLine(line.c_str());
        // ASSERT ends the case when it splits differently, before expand[1] is read.
        ASSERT_EQ(split.arguments.size(), 2u) << c.argument;
        EXPECT_EQ(split.expand[1], c.expand) << c.argument;
    }
}

// ? needs exactly one character, so ?.txt fails on .txt, while * may match none (**x matches x).
// The whole name must match, so a*b*c fails on aXbYcZ.
TEST(NameMatches, StarsQuestionMarksAndCase) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*.txt", L"talk.txt", true},
        {L"*.txt", L"TALK.TXT", true},
        {L"*.txt", L"talk.txt.bak", false},
        {L"*.txt", L".txt", true},
        {L"?.txt", L"a.txt", true},
        {L"?.txt", L"ab.txt", false},
        {L"?.txt", L".txt", false},
        {L"a*b*c", L"aXbYbZc", true},
        {L"a*b*c", L"aXbYcZ", false},
        {L"*a*a*", L"banana", true},
        {L"**x", L"x", true},
        {L"*", L"anything", true},
        {L"\u00e9*", L"\u00c9t\u00e9", true},  // case ignored beyond ASCII too
        {L"\u4f1a*.txt", L"\u4f1a\u8a71.txt", true},
        {L"talk.txt", L"talk.txt", true},
        {L"talk.txt", L"talk.tx", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << L" " << c.name;
    }
}

// Ordinal by upper case: "_" (0x5F) after the letters; case twins ordinal among themselves.
TEST(CompareNames, OrdinalIgnoringCase) {
    // a10 comes before a9 because '1' (0x31) sorts before '9'. A.dat comes before a10.dat because
    // '.' (0x2E) sorts before '1'. Dup and dup tie when upper-cased, and 'D' (0x44) then sorts
    // before 'd' (0x64).
    const wchar_t* ordered[] = {L"A.dat",   L"a10.dat", L"a9.dat", L"b.dat",
                                L"Dup.dat", L"dup.dat", L"_x.dat", L"\u4f1a\u8a71.dat"};
    const int count = sizeof(ordered) / sizeof(ordered[0]);
    // Every ordered pair is checked, so the sign must agree both ways and only a name against
    // itself compares equal.
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            const int result = CompareNames(ordered[i], ordered[j]);
            EXPECT_EQ(result < 0, i < j) << ordered[i] << L" " << ordered[j];
            EXPECT_EQ(result == 0, i == j) << ordered[i] << L" " << ordered[j];
        }
    }
}

}  // namespace
