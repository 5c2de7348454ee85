/*
 * Tests dropped names for a text extension and derives the paths written beside a source by
 * swapping its last four bytes for an ending.
 */
#include "convert/file_names.h"

#include <string.h>

bool HasTextFileName(const char* path) {
    return strstr(path, ".txt") != NULL || strstr(path, ".TXT") != NULL;
}

bool DerivePathBeside(const char* sourcePath, const char* ending, char* out, size_t outSize) {
    const size_t kReplacedBytes = 4;
    const size_t length = strlen(sourcePath);
    const size_t endingLength = strlen(ending);
    // "talk.txt" with ".srt" needs 8 - 4 + 4 + 1 = 9 bytes, the NUL included.
    if (length < kReplacedBytes || length - kReplacedBytes + endingLength + 1 > outSize) {
        return false;
    }
    const size_t stemLength = length - kReplacedBytes;
    memcpy(out, sourcePath, stemLength);
    memcpy(out + stemLength, ending, endingLength + 1);
    return true;
}

bool DeriveSubtitlePath(const char* sourcePath, char* subtitlePath, size_t subtitlePathSize) {
    return DerivePathBeside(sourcePath, ".srt", subtitlePath, subtitlePathSize);
}
