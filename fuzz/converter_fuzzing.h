// What the two converter targets share: their input language and the limits of the sources
// it spells, their streams over memory, and how they report a fault. Both are built with the
// small buffers (64-byte reads, a 300-byte write buffer), so that small inputs cross every
// read boundary and flush the writer in the middle of lines.
//
// Input: the first byte picks the interval (1 + byte % 60); from 240 on, it also leaves only
// (byte - 240) * 97 bytes free on the subtitle's disk. The rest spells the source: every
// byte stands for itself except 0xFF, which starts a directive:
//   FF 00          a literal 0xFF byte
//   FF k h l p...  the next k (1..255) bytes p repeated h * 256 + l + 1 times
// so that a few bytes can make lines longer than 9,999 bytes. Sources are cut to the sizes
// below: every line costs an entry, and every byte costs time.
#pragma once

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

#include <algorithm>
#include <string>

#ifndef TORVANE_SMALL_BUFFERS
#error \
    "the converter targets need TORVANE_SMALL_BUFFERS: their sources are too small for the real buffers"
#endif

// Room for a marker where the third piece of a long line begins.
const size_t kMaxSourceBytes = 20480;
// Enough for entry 100 (a third digit) and for the first hour at 60 seconds.
const size_t kMaxLineEnds = 100;
const size_t kReadLineBytes = 9999;

inline int IntervalOf(uint8_t first) {
    return 1 + first % 60;
}

// The bytes the subtitle's disk takes before every write fails.
inline size_t DiskRoomOf(uint8_t first) {
    return first >= 240 ? (first - 240) * 97u : static_cast<size_t>(-1);
}

inline std::string ExpandSource(const uint8_t* data, size_t size) {
    std::string source;
    source.reserve(size);
    size_t i = 0;
    while (i < size && source.size() < kMaxSourceBytes) {
        const uint8_t byte = data[i++];
        if (byte != 0xFF) {
            source += static_cast<char>(byte);
            continue;
        }
        if (i >= size) {
            break;
        }
        const size_t patternLength = data[i++];
        if (patternLength == 0) {
            source += '\xff';
            continue;
        }
        if (i + 2 > size) {
            break;
        }
        const size_t times = data[i] * 256 + data[i + 1] + 1;
        i += 2;
        const size_t available = std::min(size - i, patternLength);
        const size_t start = source.size();
        const size_t wanted = std::min(available * times, kMaxSourceBytes - start);
        source.reserve(start + wanted);
        source.append(reinterpret_cast<const char*>(data + i), std::min(available, wanted));
        i += available;
        while (source.size() - start < wanted) {  // doubles the repeated bytes
            const size_t done = source.size() - start;
            source.append(source, start, std::min(done, wanted - done));
        }
    }
    size_t lf = source.find('\n');
    for (size_t count = 1; lf != std::string::npos; ++count) {
        if (count > kMaxLineEnds) {
            source.resize(lf);
            break;
        }
        lf = source.find('\n', lf + 1);
    }
    return source;
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
        abort();
    }
}

inline void Fail(const char* what, const std::string& expected, const std::string& actual) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    fprintf(stderr, "%s: %s (expected %zu bytes, got %zu, first difference at %zu)\n",
            program_invocation_short_name, what, expected.size(), actual.size(), at);
    abort();
}

// The subtitle file as a disk with `room` bytes free: writes are appended to `bytes` while
// they fit, and fail from there on. A cookie stream rather than open_memstream, which breaks
// once the converter turns its buffering off.
struct Disk {
    std::string bytes;
    size_t room;
};

inline ssize_t WriteToDisk(void* cookie, const char* bytes, size_t size) {
    Disk* disk = static_cast<Disk*>(cookie);
    const size_t taken = std::min(size, disk->room - disk->bytes.size());
    disk->bytes.append(bytes, taken);
    return static_cast<ssize_t>(taken);  // 0 is a failure: a cookie may not return -1
}

// The source read from `kept`, a copy of its bytes so that a write into it would show, and
// the subtitle written onto `disk`.
inline void OpenStreams(std::string* kept, Disk* disk, FILE** source, FILE** subtitle) {
    *source = fmemopen(&(*kept)[0], kept->size(), "rb");
    cookie_io_functions_t writing = {NULL, WriteToDisk, NULL, NULL};
    *subtitle = fopencookie(disk, "wb", writing);
    Check(*source != NULL && *subtitle != NULL, "opening streams over memory");
}

// The converter allocates nothing, and the model's strings are freed and made anew for every
// input: a small quarantine keeps reusing their memory instead of touching new pages.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
