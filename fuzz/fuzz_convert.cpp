// Fuzzes ConvertStreams against a slow, plain model of the conversion written from the rules
// of the subtitle format, and checks properties every output must have. Its input is that
// of converter_fuzzing.h.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "convert/convert.h"
#include "fuzz/converter_fuzzing.h"

namespace {

const char kMarkerBytes[] = "<<\x89\xfc\x8d\x73";  // "<<改行" in Shift-JIS

// What a text-mode read sees: CR LF becomes LF, and a 0x1A byte ends the input.
std::string ReadAsText(const std::string& file) {
    const std::string input = file.substr(0, file.find('\x1a'));
    std::string text;
    size_t at = 0;
    size_t pair;
    while ((pair = input.find("\r\n", at)) != std::string::npos) {
        text.append(input, at, pair - at);  // the LF that follows stands for the pair
        at = pair + 1;
    }
    text.append(input, at, std::string::npos);
    return text;
}

// A read takes up to and including the next LF if it comes within 9,999 bytes; otherwise
// 9,999 bytes; otherwise what is left.
struct ReadLine {
    size_t start;
    size_t length;
};

std::vector<ReadLine> SplitReadLines(const std::string& text) {
    std::vector<ReadLine> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t lf = text.find('\n', at);
        size_t length = lf == std::string::npos ? text.size() - at : lf - at + 1;
        if (length > kReadLineBytes) {
            length = kReadLineBytes;
        }
        lines.push_back(ReadLine{at, length});
        at += length;
    }
    return lines;
}

bool IsMarker(const std::string& text, const ReadLine& line) {
    return line.length >= 6 && text.compare(line.start, 6, kMarkerBytes) == 0;
}

// A read line written as a C string: up to its first NUL.
void PutCString(const std::string& text, const ReadLine& line, std::string* written) {
    const char* start = text.data() + line.start;
    const void* nul = memchr(start, '\0', line.length);
    written->append(start, nul != NULL ? static_cast<const char*>(nul) - start : line.length);
}

// As "%02d:%02d:%02d,000" would write it.
void PutClock(int h, int m, int s, std::string* written) {
    for (const int field : {h, m, s}) {
        if (field < 100) {
            *written += static_cast<char>('0' + field / 10);
            *written += static_cast<char>('0' + field % 10);
        } else {
            *written += std::to_string(field);
        }
        *written += ':';
    }
    written->back() = ',';
    *written += "000";
}

void PutHeading(int number, int* h, int* m, int* s, int interval, std::string* written) {
    *written += std::to_string(number);
    *written += '\n';
    PutClock(*h, *m, *s, written);
    *written += " --> ";
    *s += interval;
    if (*s >= 60) {
        *s = 0;
        *m += 1;
    }
    if (*m >= 60) {
        *m = 0;
        *h += 1;
    }
    PutClock(*h, *m, *s, written);
    *written += '\n';
}

std::string ModelSubtitle(const std::string& file, int interval) {
    const std::string text = ReadAsText(file);
    const std::vector<ReadLine> lines = SplitReadLines(text);
    bool markerMode = false;
    for (const ReadLine& line : lines) {
        markerMode = markerMode || IsMarker(text, line);
    }
    std::string written;  // as handed to a text-mode stream
    written.reserve(text.size() + lines.size() * 48);
    int number = 1, h = 0, m = 0, s = 0;
    size_t next = 0;
    while (next < lines.size()) {
        PutHeading(number++, &h, &m, &s, interval, &written);
        PutCString(text, lines[next++], &written);
        if (!markerMode) {
            written += '\n';
            continue;
        }
        while (next < lines.size()) {
            const ReadLine& line = lines[next++];
            if (IsMarker(text, line)) {
                written += '\n';
                break;
            }
            PutCString(text, line, &written);
        }
    }
    std::string bytes;
    bytes.reserve(written.size() * 2);
    size_t at = 0;
    size_t lf;
    while ((lf = written.find('\n', at)) != std::string::npos) {
        bytes.append(written, at, lf - at);
        bytes += "\r\n";
        at = lf + 1;
    }
    bytes.append(written, at, std::string::npos);
    return bytes;
}

// Reads "H...H:MM:SS,000" at `at`; returns the seconds since 00:00:00, or -1.
long long ParseClock(const std::string& text, size_t at, size_t* end) {
    long long hours = 0;
    size_t i = at;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        hours = hours * 10 + (text[i++] - '0');
    }
    if (i - at < 2 || i - at > 12 || text.size() < i + 10) {
        return -1;
    }
    const char* rest = text.c_str() + i;
    for (int k : {1, 2, 4, 5}) {
        if (rest[k] < '0' || rest[k] > '9') {
            return -1;
        }
    }
    if (rest[0] != ':' || rest[3] != ':' || rest[6] != ',' || rest[7] != '0' || rest[8] != '0' ||
        rest[9] != '0') {
        return -1;
    }
    const int minutes = (rest[1] - '0') * 10 + (rest[2] - '0');
    const int seconds = (rest[4] - '0') * 10 + (rest[5] - '0');
    if (minutes > 59 || seconds > 59) {
        return -1;
    }
    *end = i + 10;
    return hours * 3600 + minutes * 60 + seconds;
}

// Properties of any subtitle file. The entry headings are found through their arrows, which
// only works when the source cannot supply an arrow itself.
void CheckProperties(const std::string& file, const std::string& subtitle, int interval) {
    for (size_t lf = subtitle.find('\n'); lf != std::string::npos;
         lf = subtitle.find('\n', lf + 1)) {
        Check(lf > 0 && subtitle[lf - 1] == '\r', "an LF without a CR before it");
    }
    if (file.find('-') != std::string::npos) {
        return;
    }
    long long expectedNumber = 1;
    long long previousEnd = 0;
    size_t from = 0;
    size_t arrow;
    while ((arrow = subtitle.find(" --> ", from)) != std::string::npos) {
        // "N\r\nSTART --> END\r\n", at the start of the file or after a line end.
        // (Every LF here follows a CR: that was checked above.)
        const size_t timeLf = subtitle.rfind('\n', arrow);
        Check(timeLf != std::string::npos && timeLf > 1, "no number line before an arrow");
        const size_t timeLine = timeLf - 1;
        const size_t numberLf = subtitle.rfind('\n', timeLine);
        const size_t numberStart = numberLf == std::string::npos ? 0 : numberLf + 1;
        const std::string number = subtitle.substr(numberStart, timeLine - numberStart);
        Check(number == std::to_string(expectedNumber), "entry numbers do not rise by one from 1");
        ++expectedNumber;
        size_t end;
        const long long start = ParseClock(subtitle, timeLine + 2, &end);
        Check(start >= 0 && end == arrow, "a badly formed start time");
        Check(start == previousEnd, "an entry does not start where the last one ended");
        const long long stop = ParseClock(subtitle, arrow + 5, &end);
        Check(stop > start && stop - start <= interval, "a badly formed or backward end time");
        Check(subtitle.compare(end, 2, "\r\n") == 0, "no line end after the end time");
        previousEnd = stop;
        from = end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int interval = IntervalOf(data[0]);
    const std::string file = ExpandSource(data + 1, size - 1);
    std::string kept = file;
    Disk disk = {std::string(), DiskRoomOf(data[0])};
    FILE* source;
    FILE* subtitle;
    OpenStreams(&kept, &disk, &source, &subtitle);
    const bool converted = ConvertStreams(source, subtitle, interval, 1);
    fclose(source);
    const bool closed = fclose(subtitle) == 0;
    if (kept != file) {
        Fail("the source changed", file, kept);
    }

    const std::string expected = ModelSubtitle(file, interval);
    const size_t fits = std::min(expected.size(), disk.room);
    if (disk.bytes.size() != fits || expected.compare(0, fits, disk.bytes) != 0) {
        Fail("the subtitle differs from the model", expected.substr(0, fits), disk.bytes);
    }
    if (expected.size() <= disk.room) {
        Check(converted && closed, "ConvertStreams reported a failure");
        CheckProperties(file, disk.bytes, interval);
    } else {
        Check(!converted, "a failed write was not reported");
    }
    return 0;
}
