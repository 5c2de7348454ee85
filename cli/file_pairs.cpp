/*
 * Pairs the scripts and recordings named on a command line by their file names. ExtensionAt finds
 * where a name's last extension begins. HasRecordingName checks that extension against a fixed
 * list, and IsRecordingOfScript compares a script without its last four bytes with a recording
 * without its extension. PairFiles applies these tests to every pair of names and fills one
 * partner index per name.
 */
#include "cli/file_pairs.h"

#include <string.h>

#include "convert/file_names.h"
#include "shared/ascii_case.h"

// The offset of the dot that begins the name's last extension, or the name's length when
// its last part has none.
static size_t ExtensionAt(const char* path) {
    const size_t length = strlen(path);
    // Scans backwards so the last dot wins, and stops at either separator so that a dot in a
    // folder name is not taken: for "a.b/talk" it returns the length, 8.
    for (size_t at = length; at > 0; --at) {
        const char c = path[at - 1];
        if (c == '/' || c == '\\') {
            break;
        }
        if (c == '.') {
            return at - 1;
        }
    }
    return length;
}

bool HasRecordingName(const char* path) {
    static const char* const kExtensions[] = {".wav", ".mp3", ".m4a", ".aac",
                                              ".mp4", ".mov", ".mkv", ".webm"};
    const char* extension = path + ExtensionAt(path);
    const size_t length = strlen(extension);
    for (size_t i = 0; i < sizeof(kExtensions) / sizeof(kExtensions[0]); ++i) {
        if (strlen(kExtensions[i]) == length &&
            SameIgnoringAsciiCase(extension, kExtensions[i], length)) {
            return true;
        }
    }
    return false;
}

bool IsRecordingOfScript(const char* scriptPath, const char* recordingPath) {
    const size_t scriptLength = strlen(scriptPath);
    if (scriptLength < 4) {
        return false;
    }
    // For "talk.txt" the stem is 4 bytes, and ExtensionAt("talk.mp4") is also 4, so the two match;
    // the comparison is byte for byte, with no case folding.
    const size_t stemLength = scriptLength - 4;
    return ExtensionAt(recordingPath) == stemLength &&
           memcmp(scriptPath, recordingPath, stemLength) == 0;
}

static bool IsScript(const char* name) {
    return !HasRecordingName(name) && HasTextFileName(name);
}

void PairFiles(const char* const* names, size_t count, long* pairs) {
    for (size_t i = 0; i < count; ++i) {
        pairs[i] = -1;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!IsScript(names[i])) {
            continue;
        }
        for (size_t j = 0; j < count; ++j) {
            if (HasRecordingName(names[j]) && IsRecordingOfScript(names[i], names[j])) {
                pairs[i] = static_cast<long>(j);
                // Only the first script to claim a recording becomes its partner; a later script
                // with the same stem still points at that recording.
                if (pairs[j] < 0) {
                    pairs[j] = static_cast<long>(i);
                }
                break;
            }
        }
    }
}
