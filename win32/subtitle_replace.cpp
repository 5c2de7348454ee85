// Replacing a subtitle file on Windows, with the ANSI forms of the calls as the rest of the
// programs use them.
#include "win32/subtitle_replace.h"

#include <windows.h>

#include <errno.h>

// The C library's word for a failure of the system, as far as it matters to a reader.
static void SetErrnoFrom(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
        default: errno = EACCES; break;
    }
}

OldSubtitle InspectOldSubtitle(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return kOldSubtitleAbsent;
        }
        SetErrnoFrom(error);
        return kOldSubtitleRefused;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool linked =
        GetFileType(file) != FILE_TYPE_DISK ||
        (GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1);
    CloseHandle(file);
    return linked ? kOldSubtitleInPlace : kOldSubtitleReplaceable;
}

// The full path of a name, where it fits: Wine's ReplaceFileA fails on a bare file name.
static const char* FullPath(const char* path, char* full) {
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, NULL);
    return length > 0 && length < MAX_PATH ? full : path;
}

bool ReplaceSubtitle(const char* temporary, const char* subtitle, bool existed) {
    // A plain rename first. Wine's ReplaceFileA moves the old file away before it renames
    // the new one, and so a name that then matches another file only in letter case would
    // land on that file.
    if (MoveFileExA(temporary, subtitle, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DWORD error = GetLastError();
    if (existed && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)) {
        // Held open by a program that shares deletion: replaced all the same, and the
        // program goes on reading the old bytes.
        char fullSubtitle[MAX_PATH];
        char fullTemporary[MAX_PATH];
        if (ReplaceFileA(FullPath(subtitle, fullSubtitle), FullPath(temporary, fullTemporary), NULL,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, NULL, NULL)) {
            return true;
        }
        error = GetLastError();
        // Without a backup name, this one means that the old file is gone already: the new
        // one has to take the name.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            MoveFileExA(temporary, subtitle, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
    }
    SetErrnoFrom(error);
    return false;
}
