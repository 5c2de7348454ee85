// Failures restated in the POSIX build's words where the Windows C runtime differs.
#include <windows.h>

#include <errno.h>
#include <string.h>

#include "cli/platform.h"

static bool IsFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Only asks for the file's identity, which no sharing mode of another open can forbid.
static bool IdentifyFile(const char* path, BY_HANDLE_FILE_INFORMATION* identity) {
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = GetFileInformationByHandle(file, identity) != 0;
    CloseHandle(file);
    return known;
}

static bool NameSameFile(const char* first, const char* second) {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return IdentifyFile(first, &a) && IdentifyFile(second, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

void ExplainFailure(const char* path, const char* subtitlePath, ConvertOutcome* outcome,
                    int* reason) {
    if (*outcome == kSourceNotOpened) {
        if (*reason == EACCES && IsFolder(path)) {
            *reason = EISDIR;
        } else if (*reason == EINVAL && strpbrk(path, "*?") != NULL) {
            *reason = ENOENT;  // a pattern that matched nothing; no file has such a name
        }
    } else if (*outcome == kSubtitleNotCreated && NameSameFile(path, subtitlePath)) {
        // The subtitle name leads to the source (another letter case, a short name): the
        // sharing mode the source is open with stopped its creation.
        *outcome = kSubtitleIsSource;
    }
}
