// Fuzzes the conversion to UTF-8 (PrepareUtf8Conversion and WriteUtf8Subtitle) against a
// slow, plain model: the whole source decoded into units first, read lines cut at 9,999
// bytes and moved back to the start of a unit the cut would split, the marker of the
// source's encoding, U+FFFD for every unit that cannot be decoded. Code page 932 is read as
// Python's cp932 codec reads it (fuzz/cp932_reference.txt), not through the converter's table.
//
// Its input is that of converter_fuzzing.h, and the first byte also picks the encoding asked
// for (byte / 60 % 3: none, Shift-JIS, UTF-8; Shift-JIS where it makes a full disk).
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert.h"
#include "fuzz/converter_fuzzing.h"

namespace {

const std::string kFffd = "\xef\xbf\xbd";
const long kUndefined = -1;

// Code page 932 from fuzz/cp932_reference.txt: the code point of every pair and single byte
// that decodes, kUndefined for the rest.
struct Cp932Reference {
    std::vector<long> pair;  // by lead * 256 + trail
    long single[256];
};

const Cp932Reference& Reference() {
    static Cp932Reference reference;
    static bool loaded = false;
    if (!loaded) {
        reference.pair.assign(65536, kUndefined);
        std::fill(reference.single, reference.single + 256, kUndefined);
        FILE* file = fopen(TORVANE_CP932_REFERENCE, "r");
        Check(file != NULL, "cannot read " TORVANE_CP932_REFERENCE);
        char line[64];
        size_t pairs = 0;
        while (fgets(line, sizeof(line), file) != NULL) {
            char bytes[8];
            unsigned long codePoint;
            if (line[0] == '#' || sscanf(line, "%7s %lx", bytes, &codePoint) != 2) {
                continue;
            }
            const unsigned long value = strtoul(bytes, NULL, 16);
            if (strlen(bytes) == 2) {
                reference.single[value] = static_cast<long>(codePoint);
            } else {
                reference.pair[value] = static_cast<long>(codePoint);
                ++pairs;
            }
        }
        fclose(file);
        Check(pairs == 9604, "the code page 932 reference should hold 9,604 pairs");
        loaded = true;
    }
    return reference;
}

std::string EncodeUtf8(unsigned long codePoint) {
    std::string utf8;
    if (codePoint < 0x80) {
        utf8 += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        utf8 += static_cast<char>(0xC0 | (codePoint >> 6));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        utf8 += static_cast<char>(0xE0 | (codePoint >> 12));
        utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return utf8;
}

// One unit of the text: where it starts, how long it is, and what it becomes.
struct Unit {
    size_t start;
    size_t length;
    char utf8[4];
    size_t utf8Length;
    bool bad;
};

// The length of the UTF-8 unit at `at` by the table of well-formed sequences: the whole
// character, or the maximal ill-formed subpart (at least one byte).
size_t Utf8Unit(const std::string& text, size_t at, bool* bad) {
    const unsigned char lead = text[at];
    struct Form {
        unsigned char leadLow, leadHigh, secondLow, secondHigh;
        size_t length;
    };
    static const Form kForms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    for (const Form& form : kForms) {
        if (lead < form.leadLow || lead > form.leadHigh) {
            continue;
        }
        size_t have = 1;
        while (have < form.length && at + have < text.size()) {
            const unsigned char byte = text[at + have];
            const bool fits = have == 1 ? byte >= form.secondLow && byte <= form.secondHigh
                                        : byte >= 0x80 && byte <= 0xBF;
            if (!fits) {
                break;
            }
            ++have;
        }
        *bad = have != form.length;
        return have;
    }
    *bad = true;
    return 1;
}

std::vector<Unit> SplitUnits(const std::string& text, size_t from, SourceEncoding encoding) {
    std::vector<Unit> units;
    size_t at = from;
    while (at < text.size()) {
        Unit unit;
        unit.start = at;
        if (encoding == kEncodingUtf8) {
            unit.length = Utf8Unit(text, at, &unit.bad);
            const std::string utf8 = unit.bad ? kFffd : text.substr(at, unit.length);
            memcpy(unit.utf8, utf8.data(), utf8.size());
            unit.utf8Length = utf8.size();
        } else {
            // A defined pair, else the byte alone: a character or U+FFFD.
            const Cp932Reference& reference = Reference();
            const unsigned char byte = text[at];
            long codePoint = reference.single[byte];
            unit.length = 1;
            if (at + 1 < text.size()) {
                const long pair =
                    reference.pair[byte * 256 + static_cast<unsigned char>(text[at + 1])];
                if (pair != kUndefined) {
                    codePoint = pair;
                    unit.length = 2;
                }
            }
            unit.bad = codePoint == kUndefined;
            const std::string utf8 = unit.bad ? kFffd : EncodeUtf8(codePoint);
            memcpy(unit.utf8, utf8.data(), utf8.size());
            unit.utf8Length = utf8.size();
        }
        units.push_back(unit);
        at += unit.length;
    }
    return units;
}

struct Expected {
    std::string subtitle;
    SourceEncoding encoding;
    long long firstBad;  // -1 for none
};

// The model, on the text as a text-mode read sees it: up to a 0x1A, with CR LF as LF.
// `offsets` gives each text byte's file offset.
Expected Model(const std::string& file, SourceEncoding from, int interval) {
    const std::string input = file.substr(0, file.find('\x1a'));
    std::string text;
    std::vector<long long> offsets;
    for (size_t i = 0; i < input.size(); ++i) {
        if (!(input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n')) {
            text += input[i];
            offsets.push_back(static_cast<long long>(i));
        }
    }
    bool valid = true;
    bool nonAscii = false;
    for (size_t at = 0; at < input.size();) {
        bool bad;
        const size_t length = Utf8Unit(input, at, &bad);
        valid = valid && !bad;
        nonAscii = nonAscii || static_cast<unsigned char>(input[at]) >= 0x80;
        at += length;
    }
    const bool bom = input.compare(0, 3, "\xef\xbb\xbf") == 0;
    Expected expected;
    expected.encoding = from != kEncodingUnknown     ? from
                        : bom || (valid && nonAscii) ? kEncodingUtf8
                                                     : kEncodingShiftJis;
    expected.firstBad = -1;
    const bool utf8 = expected.encoding == kEncodingUtf8;
    const std::vector<Unit> units = SplitUnits(text, utf8 && bom ? 3 : 0, expected.encoding);

    // Read lines: up to and including an LF within 9,999 bytes, else 9,999 bytes moved back
    // to the start of a unit that runs past them.
    std::vector<size_t> unitAt(text.size() + 1, 0);  // the unit holding each byte
    for (size_t u = 0; u < units.size(); ++u) {
        for (size_t k = 0; k < units[u].length; ++k) {
            unitAt[units[u].start + k] = u;
        }
    }
    std::vector<std::pair<size_t, size_t>> lines;  // first and one-past-last unit
    size_t u = 0;
    while (u < units.size()) {
        const size_t start = units[u].start;
        const size_t lf = text.find('\n', start);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        if (end - start > kReadLineBytes) {
            end = start + kReadLineBytes;
            end = units[unitAt[end]].start;
        }
        const size_t last = end == text.size() ? units.size() : unitAt[end];
        lines.push_back({u, last});
        u = last;
    }
    const std::string marker = utf8 ? "<<\xe6\x94\xb9\xe8\xa1\x8c" : "<<\x89\xfc\x8d\x73";
    auto isMarker = [&](const std::pair<size_t, size_t>& line) {
        return text.compare(units[line.first].start, marker.size(), marker) == 0 &&
               units[line.first].start + marker.size() <=
                   (line.second < units.size() ? units[line.second].start : text.size());
    };
    bool markerMode = false;
    for (const auto& line : lines) {
        markerMode = markerMode || isMarker(line);
    }
    // A read line as a C string, up to its first NUL, decoded.
    std::string written;
    auto put = [&](const std::pair<size_t, size_t>& line) {
        for (size_t k = line.first; k < line.second && text[units[k].start] != '\0'; ++k) {
            written.append(units[k].utf8, units[k].utf8Length);
            if (units[k].bad && expected.firstBad < 0) {
                expected.firstBad = offsets[units[k].start];
            }
        }
    };
    int number = 1, h = 0, m = 0, s = 0;
    auto heading = [&]() {
        char line[128];
        int length = snprintf(line, sizeof(line), "%d\n%02d:%02d:%02d,000 --> ", number++, h, m, s);
        s += interval;
        if (s >= 60) {
            s = 0;
            m += 1;
        }
        if (m >= 60) {
            m = 0;
            h += 1;
        }
        length += snprintf(line + length, sizeof(line) - length, "%02d:%02d:%02d,000\n", h, m, s);
        written.append(line, length);
    };
    size_t next = 0;
    while (next < lines.size()) {
        heading();
        put(lines[next++]);
        if (!markerMode) {
            written += '\n';
            continue;
        }
        while (next < lines.size()) {
            const auto& line = lines[next++];
            if (isMarker(line)) {
                written += '\n';
                break;
            }
            put(line);
        }
    }
    expected.subtitle.reserve(written.size() * 2);
    for (char c : written) {
        if (c == '\n') {
            expected.subtitle += '\r';
        }
        expected.subtitle += c;
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int interval = IntervalOf(data[0]);
    const SourceEncoding from = static_cast<SourceEncoding>(data[0] / 60 % 3);
    const std::string file = ExpandSource(data + 1, size - 1);
    std::string kept = file;
    Disk disk = {std::string(), DiskRoomOf(data[0])};
    FILE* source;
    FILE* subtitle;
    OpenStreams(&kept, &disk, &source, &subtitle);

    SourceDecoding conversion;
    conversion.from = from;
    const ConvertOutcome prepared = PrepareUtf8Conversion(source, &conversion);
    const std::string input = file.substr(0, file.find('\x1a'));
    const bool utf16 = input.compare(0, 2, "\xff\xfe") == 0 || input.compare(0, 2, "\xfe\xff") == 0;
    Check(prepared == (utf16 ? kSourceIsUtf16 : kConverted), "the wrong outcome");
    const bool written = !utf16 && WriteUtf8Subtitle(source, subtitle, interval, &conversion);
    fclose(source);
    const bool closed = fclose(subtitle) == 0;
    if (kept != file) {
        Fail("the source changed", file, kept);
    }
    if (utf16) {
        Check(disk.bytes.empty(), "a UTF-16 source gave a subtitle");
        return 0;
    }
    const Expected expected = Model(file, from, interval);
    const size_t fits = std::min(expected.subtitle.size(), disk.room);
    if (disk.bytes.size() != fits || expected.subtitle.compare(0, fits, disk.bytes) != 0) {
        Fail("the subtitle differs from the model", expected.subtitle.substr(0, fits), disk.bytes);
    }
    Check(conversion.encoding == expected.encoding, "the wrong encoding");
    if (expected.subtitle.size() > disk.room) {
        Check(!written, "a failed write was not reported");
        return 0;
    }
    Check(written && closed, "a failed write");
    Check((conversion.replaced ? conversion.firstReplacedOffset : -1) == expected.firstBad,
          "the wrong offset of the first replaced byte");
    return 0;
}
