/*
 * Tells whether a byte string occurs in a file by scanning its memory mapping rather than reading
 * lines. SearchMappedFile maps windows from offset 0, each overlapping the previous one by one
 * granule, and scans each with HoldsBytes; it stops at the first hit, at a window that will not
 * map, or after the window that reaches the end.
 */
#include "convert/file_search.h"

#include <string.h>

#include "platform/file_map.h"
#include "convert/source_reader.h"

static bool HoldsBytes(const char* bytes, size_t count, const char* needle, size_t length) {
    const char* end = bytes + count;
    for (const char* at = bytes; static_cast<size_t>(end - at) >= length; ++at) {
        // The search for the first byte stops length - 1 bytes before the end, so each candidate
        // has room for the whole needle: with 10 bytes and a 3-byte needle, only offsets 0 to 7
        // are tried.
        at = static_cast<const char*>(memchr(at, needle[0], end - at - (length - 1)));
        if (at == NULL) {
            return false;
        }
        if (memcmp(at, needle, length) == 0) {
            return true;
        }
    }
    return false;
}

FileSearch SearchMappedFile(FILE* stream, const char* needle, size_t length) {
    SourceMap map;
    if (!OpenSourceMap(&map, stream)) {
        return kFileNotSearched;
    }
    // Windows overlap by one granule, so that bytes lying across two are seen whole in one.
    const long long step = static_cast<long long>(kSourceWindowBytes - map.granularity);
    FileSearch found = kFileLacksBytes;
    for (long long offset = 0; offset < map.fileBytes; offset += step) {
        const long long left = map.fileBytes - offset;
        const size_t wanted = left < static_cast<long long>(kSourceWindowBytes)
                                  ? static_cast<size_t>(left)
                                  : kSourceWindowBytes;
        const char* window = MapSourceWindow(&map, offset, wanted);
        if (window == NULL) {
            found = kFileNotSearched;
            break;
        }
        if (HoldsBytes(window, map.viewBytes, needle, length)) {
            found = kFileHoldsBytes;
            break;
        }
        if (left <= static_cast<long long>(kSourceWindowBytes)) {
            break;
        }
    }
    CloseSourceMap(&map);
    return found;
}
