// Telling a recording that was cut short.
#include "decode/cut_short.h"

#include <string.h>

bool RiffCutShort(const unsigned char* start, size_t startLength, uint64_t fileSize) {
    if (startLength < 12 || memcmp(start, "RIFF", 4) != 0) {
        return false;
    }
    const uint32_t declared = (uint32_t)start[4] | (uint32_t)start[5] << 8 |
                              (uint32_t)start[6] << 16 | (uint32_t)start[7] << 24;
    if (declared == 0 || declared == 0xFFFFFFFFu) {
        return false;
    }
    // The size counts what follows its own field; a pad byte of an odd last chunk may be
    // missing at the very end of a file written by a careless recorder.
    return (uint64_t)declared + 8 > fileSize + 1;
}

bool DecodedCutShort(int64_t decodedFrames, int64_t declaredFrames, int rate) {
    if (declaredFrames <= 0 || rate <= 0) {
        return false;
    }
    const int64_t missing = declaredFrames - decodedFrames;
    return missing > declaredFrames / 100 && missing > rate / 10;
}
