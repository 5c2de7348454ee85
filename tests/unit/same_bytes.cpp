#include "same_bytes.h"

#include <stdio.h>

namespace {

const size_t kContextBytes = 24;

// The bytes [from, to) of `bytes`, clipped to its end: printable ASCII as itself, CR and LF
// as \r and \n, any other byte as \xHH.
std::string Escaped(const std::string& bytes, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\\' || byte == '"') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte == '\r') {
            text += "\\r";
        } else if (byte == '\n') {
            text += "\\n";
        } else if (byte >= 0x20 && byte < 0x7f) {
            text += static_cast<char>(byte);
        } else {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\x%02x", byte);
            text += escape;
        }
    }
    return text;
}

// The context before the offset, a bar, and the context from it on.
std::string Around(const std::string& bytes, size_t at) {
    const size_t from = at > kContextBytes ? at - kContextBytes : 0;
    return "\"" + Escaped(bytes, from, at) + "\" | \"" + Escaped(bytes, at, at + kContextBytes) +
           "\"";
}

}  // namespace

::testing::AssertionResult SameBytes(const char* expectedText, const char* actualText,
                                     const std::string& expected, const std::string& actual) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    if (at == expected.size() && at == actual.size()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actualText << " differs from " << expectedText << " at byte " << at << " ("
           << actual.size() << " bytes, " << expected.size() << " expected)\n"
           << "  expected: " << Around(expected, at) << "\n"
           << "  actual:   " << Around(actual, at);
}
