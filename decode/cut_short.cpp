// Telling a recording that was cut short.
#include "decode/cut_short.h"

#include <stdio.h>
#include <string.h>

#include "decode/byte_order.h"

bool RiffCutShort(const unsigned char* start, size_t startLength, uint64_t fileSize) {
    if (startLength < 12 || memcmp(start, "RIFF", 4) != 0) {
        return false;
    }
    const uint32_t declared = Le32(start + 4);
    if (declared == 0 || declared == 0xFFFFFFFFu) {
        return false;
    }
    // The size counts what follows its own field; a pad byte of an odd last chunk may be
    // missing at the very end of a file written by a careless recorder.
    return static_cast<uint64_t>(declared) + 8 > fileSize + 1;
}

bool DecodedCutShort(int64_t decodedFrames, int64_t declaredFrames, int rate) {
    if (declaredFrames <= 0 || rate <= 0) {
        return false;
    }
    const int64_t missing = declaredFrames - decodedFrames;
    return missing > declaredFrames / 100 && missing > rate / 10;
}

// The stream's byte count its first frame declares, or 0.
static uint32_t Mp3DeclaredBytes(const unsigned char* frame, size_t length) {
    if (length < 4 || frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0 || ((frame[1] >> 1) & 3) != 1) {
        return 0;  // not a Layer III frame
    }
    const bool mpeg1 = ((frame[1] >> 3) & 3) == 3;
    const bool mono = ((frame[3] >> 6) & 3) == 3;
    const size_t xing = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (length >= xing + 16 &&
        (memcmp(frame + xing, "Xing", 4) == 0 || memcmp(frame + xing, "Info", 4) == 0)) {
        const uint32_t flags = Be32(frame + xing + 4);
        const size_t at = xing + 8 + ((flags & 1) != 0 ? 4 : 0);
        return (flags & 2) != 0 ? Be32(frame + at) : 0;
    }
    const size_t vbri = 4 + 32;
    if (length >= vbri + 14 && memcmp(frame + vbri, "VBRI", 4) == 0) {
        return Be32(frame + vbri + 10);
    }
    return 0;
}

bool Mp3CutShort(const unsigned char* frame, size_t frameLength, uint64_t frameStart,
                 uint64_t fileSize) {
    const uint64_t declared = Mp3DeclaredBytes(frame, frameLength);
    if (declared == 0 || frameStart + declared <= fileSize) {
        return false;
    }
    const uint64_t missing = frameStart + declared - fileSize;
    return missing > declared / 100 && missing > 2048;
}

bool HeaderSaysCutShort(const char* path, uint64_t fileSize) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        return false;
    }
    unsigned char start[64];
    size_t got = fread(start, 1, sizeof start, file);
    bool cut = RiffCutShort(start, got, fileSize);
    uint64_t frameStart = 0;
    if (got >= 10 && memcmp(start, "ID3", 3) == 0) {
        // An ID3v2 tag first: its size is in four bytes of seven bits, and a footer may follow.
        frameStart = 10 + (static_cast<uint64_t>(start[6] & 0x7F) << 21 | (start[7] & 0x7F) << 14 |
                           (start[8] & 0x7F) << 7 | (start[9] & 0x7F));
        if ((start[5] & 0x10) != 0) {
            frameStart += 10;
        }
        got = fseek(file, static_cast<long>(frameStart), SEEK_SET) == 0
                  ? fread(start, 1, sizeof start, file)
                  : 0;
    }
    cut = cut || Mp3CutShort(start, got, frameStart, fileSize);
    fclose(file);
    return cut;
}
