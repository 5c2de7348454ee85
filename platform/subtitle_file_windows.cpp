// The subtitle file's calls on Windows, with the ANSI forms of the calls as the rest of the
// programs use them. The source is open without write sharing, so every open of the subtitle
// that could write it fails while its name (in any letter case, or as a short name) leads to
// the source.
#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/subtitle_file_steps.h"
#include "platform/windows_errors.h"

// What the ANSI calls take; the window program's buffers.
const size_t kSubtitlePathBytes = 260;

// Other programs may read the source while it is converted, but not write it; and the open
// fails if one already holds it open for writing. A name such as nul.txt can lead to a
// device, which is refused.
FileOutcome OpenSource(const char* path, FILE** source) {
    *source = _fsopen(path, "rb", _SH_DENYWR);
    if (*source == NULL) {
        return kFileSourceNotOpened;
    }
    struct _stat status;
    if (_fstat(_fileno(*source), &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(*source);
        *source = NULL;
        return kFileSourceNotRegular;
    }
    return kFilesReady;
}

// No sharing, and an existing file is truncated: the source's sharing makes this fail before
// truncating anything whenever the name leads to the source itself.
FileOutcome OpenInPlace(const char* path, FILE* /*source*/, SubtitleFile* subtitle) {
    subtitle->stream = _fsopen(path, "wb", _SH_DENYRW);
    return subtitle->stream != NULL ? kFilesReady : kFileSubtitleNotCreated;
}

FileOutcome WriteOldInPlace(const char* path, FILE* source, OldSubtitle* /*old*/,
                            SubtitleFile* subtitle) {
    return OpenInPlace(path, source, subtitle);
}

// Windows' links are not followed: the new file takes the name itself.
bool FindTarget(const char* path, char* target) {
    return CopyPath(path, target);
}

// Asks for what replacing the file takes (writing and deleting), so that a file held by
// another program that shares reads only is refused here, as is the source itself under
// another name.
OldSubtitleState InspectOldSubtitle(const char* target, FILE* /*source*/, OldSubtitle* /*old*/) {
    HANDLE file = CreateFileA(target, GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return kOldSubtitleAbsent;
        }
        errno = ErrnoOfWindowsError(error, EACCES);
        return kOldSubtitleRefused;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool linked =
        GetFileType(file) != FILE_TYPE_DISK ||
        (GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1);
    CloseHandle(file);
    return linked ? kOldSubtitleInPlace : kOldSubtitleReplaceable;
}

// Shared with nobody, so that no other run can remove it while it is written.
int CreateTemporary(const char* path) {
    return _sopen(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
                  _S_IREAD | _S_IWRITE);
}

// A leftover of a killed run can be deleted; the file of a run still writing it cannot.
bool RemoveLeftover(const char* path, FILE* /*source*/) {
    return _unlink(path) == 0;
}

// A new file is the user's own, as any file they create.
void TakeOwnerAndMode(int /*fd*/, const OldSubtitle* /*old*/) {}

FILE* OpenTemporaryStream(int fd, const char* path) {
    FILE* stream = _fdopen(fd, "wb");
    if (stream == NULL) {
        _close(fd);
        _unlink(path);
    }
    return stream;
}

int SyncFile(FILE* stream) {
    return _commit(_fileno(stream));
}

// The C runtime (Wine's at least) says EINVAL of a write cut short by a full disk; one more
// byte, into a file about to be removed, tells the real reason.
int WriteFailureReason(FILE* stream, int reason) {
    if (reason == EINVAL && _write(_fileno(stream), "", 1) < 0) {
        return errno;
    }
    return reason;
}

// The full path of a name, where it fits: Wine's ReplaceFileA fails on a bare file name.
static const char* FullPath(const char* path, char* full) {
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, NULL);
    return length > 0 && length < MAX_PATH ? full : path;
}

// The old file is replaced whole: a program that holds it open, sharing deletion, goes on
// reading its old bytes.
bool MoveIntoPlace(const SubtitleFile* subtitle) {
    const char* temporary = subtitle->temporary;
    const char* target = subtitle->target;
    // A plain rename first. Wine's ReplaceFileA moves the old file away before it renames
    // the new one, and so a name that then matches another file only in letter case would
    // land on that file.
    if (MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DWORD error = GetLastError();
    if (subtitle->existed && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)) {
        // Held open by a program that shares deletion: replaced all the same.
        char fullTarget[MAX_PATH];
        char fullTemporary[MAX_PATH];
        if (ReplaceFileA(FullPath(target, fullTarget), FullPath(temporary, fullTemporary), NULL,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, NULL, NULL)) {
            return true;
        }
        error = GetLastError();
        // Without a backup name, this one means that the old file is gone already: the new
        // one has to take the name.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
    }
    errno = ErrnoOfWindowsError(error, EACCES);
    return false;
}

// The system writes out in its own time; the flush before the replace does the rest.
void StartWriteOut(FILE* /*stream*/, unsigned long long /*offset*/, size_t /*length*/) {}
