// Opening the two files of a conversion so that the source can never be harmed, and so that
// an old subtitle file is replaced whole or not at all. The source is opened first; a name
// of the subtitle that leads back to it is refused before anything is created. The new
// subtitle is then written under a temporary name beside the old one and takes its place
// only once it is complete and closed; after any failure the temporary file is removed.
// Static, and so compiled into each converter that includes it, so that each program holds
// only the code it calls.
// OpenSource gives kConverted, or kSourceNotOpened (errno tells why) or kSourceNotRegularFile.
#pragma once

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "convert/convert.h"

// The new "talk.srt" is written as "talk.srt.torvane.tmp": beside it, so that the two are on
// one file system and the rename that replaces the old file is atomic; named after it and
// after the program, so that a leftover of a killed run says whose it is, and so that it is
// no other program's name. The next conversion to the same subtitle removes such a leftover
// unless a conversion is still writing it.
static const char kTemporarySuffix[] = ".torvane.tmp";

#ifdef _WIN32
enum { kSubtitlePathBytes = 260 };  // what the ANSI calls take; the window program's buffers
#else
enum { kSubtitlePathBytes = 4096 };
#endif

// The subtitle file being written.
struct SubtitleFile {
    FILE* stream;
    bool replacing;  // written under `temporary`, to take the place of `target` once whole
    bool existed;    // an old file is to be replaced
    char target[kSubtitlePathBytes];  // the subtitle path, symbolic links followed
    char temporary[kSubtitlePathBytes];
};

static bool CopyPath(const char* path, char* copy) {
    const size_t length = strlen(path);
    if (length >= kSubtitlePathBytes) {
        return false;
    }
    memcpy(copy, path, length + 1);
    return true;
}

static bool ComposeTemporaryPath(const char* target, char* temporary) {
    const size_t length = strlen(target);
    if (length + sizeof(kTemporarySuffix) > kSubtitlePathBytes) {
        return false;
    }
    memcpy(temporary, target, length);
    memcpy(temporary + length, kTemporarySuffix, sizeof(kTemporarySuffix));
    return true;
}

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "win32/subtitle_replace.h"

// Other programs may read the source while it is converted, but not write it; and the open
// fails if one already holds it open for writing. A name such as nul.txt can lead to a
// device, which is refused.
static ConvertOutcome OpenSource(const char* path, FILE** source) {
    *source = _fsopen(path, "rb", _SH_DENYWR);
    if (*source == NULL) {
        return kSourceNotOpened;
    }
    struct _stat status;
    if (_fstat(_fileno(*source), &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(*source);
        *source = NULL;
        return kSourceNotRegularFile;
    }
    return kConverted;
}

// Today's way where no temporary name fits: no sharing, and an existing file is truncated.
// Because the source is open without write sharing, this fails before truncating anything
// whenever the name (in any letter case, or as a short name) leads to the source itself.
static ConvertOutcome OpenInPlace(const char* path, FILE* /*source*/, SubtitleFile* subtitle) {
    subtitle->stream = _fsopen(path, "wb", _SH_DENYRW);
    return subtitle->stream != NULL ? kConverted : kSubtitleNotCreated;
}

// Created only where no file has the name, and shared with nobody, so that no other run can
// remove it while it is written.
static int CreateTemporary(const char* path) {
    return _sopen(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
                  _S_IREAD | _S_IWRITE);
}

// A leftover of a killed run can be deleted; the file of a run still writing it cannot.
static bool RemoveLeftover(const char* path, FILE* /*source*/) {
    return _unlink(path) == 0;
}

static void StartSubtitleFile(SubtitleFile* subtitle) {
    subtitle->stream = NULL;
    subtitle->replacing = false;
    subtitle->existed = false;
}

static ConvertOutcome CreateSubtitleFile(const char* path, FILE* source, SubtitleFile* subtitle) {
    StartSubtitleFile(subtitle);
    if (!CopyPath(path, subtitle->target) ||
        !ComposeTemporaryPath(subtitle->target, subtitle->temporary)) {
        return OpenInPlace(path, source, subtitle);
    }
    switch (InspectOldSubtitle(path)) {
        case kOldSubtitleRefused: return kSubtitleNotCreated;
        case kOldSubtitleInPlace: return OpenInPlace(path, source, subtitle);
        case kOldSubtitleReplaceable: subtitle->existed = true; break;
        case kOldSubtitleAbsent: break;
    }
    int fd = CreateTemporary(subtitle->temporary);
    if (fd < 0 && errno == EEXIST) {
        fd =
            RemoveLeftover(subtitle->temporary, source) ? CreateTemporary(subtitle->temporary) : -1;
        if (fd < 0) {
            errno = EBUSY;  // another run is writing it
        }
    }
    if (fd < 0) {
        return kSubtitleNotCreated;
    }
    subtitle->stream = _fdopen(fd, "wb");
    if (subtitle->stream == NULL) {
        _close(fd);
        _unlink(subtitle->temporary);
        return kSubtitleNotCreated;
    }
    subtitle->replacing = true;
    return kConverted;
}

static int SyncFile(int fd) {
    return _commit(fd);
}

// The C runtime (Wine's at least) says EINVAL of a write cut short by a full disk; one more
// byte, into a file about to be removed, tells the real reason.
static int WriteFailureReason(FILE* stream, int reason) {
    if (reason == EINVAL && _write(_fileno(stream), "", 1) < 0) {
        return errno;
    }
    return reason;
}

static bool MoveIntoPlace(const SubtitleFile* subtitle) {
    return ReplaceSubtitle(subtitle->temporary, subtitle->target, subtitle->existed);
}

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Whether an open source is a regular file: kConverted if so. A folder is a file that cannot
// be opened (errno EISDIR); a FIFO or a device is not a regular file.
static ConvertOutcome CheckSourceType(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) {
        return kSourceNotOpened;
    }
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return kSourceNotOpened;
    }
    return S_ISREG(status.st_mode) ? kConverted : kSourceNotRegularFile;
}

// Opened without blocking, so that a FIFO named like a text file cannot hang the caller.
static ConvertOutcome OpenSource(const char* path, FILE** source) {
    *source = NULL;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return kSourceNotOpened;
    }
    const ConvertOutcome checked = CheckSourceType(fd);
    if (checked != kConverted) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return checked;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *source = fdopen(fd, "rb");
    if (*source == NULL) {
        close(fd);
        return kSourceNotOpened;
    }
    return kConverted;
}

static bool IsSameFile(int first, int second) {
    struct stat a;
    struct stat b;
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Where the old file is written in place: truncated, unless empty (on some file systems
// truncating to zero makes the close wait for the whole file to be written out).
static ConvertOutcome TruncateInPlace(int fd, SubtitleFile* subtitle) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        ftruncate(fd, 0) != 0) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return kSubtitleNotCreated;
    }
    subtitle->stream = fdopen(fd, "wb");
    if (subtitle->stream == NULL) {
        close(fd);
        return kSubtitleNotCreated;
    }
    return kConverted;
}

// Today's way where no temporary name fits. Opened without truncation first, so that a name
// leading to the source (the same path, a link, a case-folding file system) is found out
// while the source is still whole.
static ConvertOutcome OpenInPlace(const char* path, FILE* source, SubtitleFile* subtitle) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return kSubtitleNotCreated;
    }
    if (IsSameFile(fd, fileno(source))) {
        close(fd);
        return kSubtitleIsSource;
    }
    return TruncateInPlace(fd, subtitle);
}

// The path that a chain of symbolic links ends in, the last one's target whether it exists
// or not: the new subtitle replaces that file, and the links stay links.
static bool FollowLinks(const char* path, char* target) {
    if (!CopyPath(path, target)) {
        return false;
    }
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (lstat(target, &status) != 0 || !S_ISLNK(status.st_mode)) {
            return true;
        }
        char link[kSubtitlePathBytes];
        const ssize_t length = readlink(target, link, sizeof(link) - 1);
        if (length < 0 || length >= static_cast<ssize_t>(sizeof(link)) - 1) {
            return false;
        }
        link[length] = '\0';
        // A relative target is relative to the folder of the link.
        char* slash = strrchr(target, '/');
        const size_t folder = link[0] == '/' || slash == NULL ? 0 : slash + 1 - target;
        if (folder + static_cast<size_t>(length) >= kSubtitlePathBytes) {
            return false;
        }
        memcpy(target + folder, link, static_cast<size_t>(length) + 1);
    }
    return false;
}

// Created only where no file has the name, and locked while it is written, so that another
// run can tell it from a leftover.
static int CreateTemporary(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct flock lock;
        memset(&lock, 0, sizeof(lock));
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        fcntl(fd, F_SETLK, &lock);
    }
    return fd;
}

// A leftover of a killed run is a plain file that nobody holds locked; it is removed.
static bool RemoveLeftover(const char* path, FILE* source) {
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status;
    struct flock lock;
    memset(&lock, 0, sizeof(lock));
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const bool leftover = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                          !IsSameFile(fd, fileno(source)) && fcntl(fd, F_SETLK, &lock) == 0;
    const bool removed = leftover && unlink(path) == 0;
    close(fd);
    return removed;
}

// The new file takes the old one's owner where the system allows it (as root does), then its
// permission bits: after, because a change of owner clears the set-user-ID bits.
static void TakeOwnerAndMode(int fd, const struct stat* old) {
    if ((old->st_uid != geteuid() || old->st_gid != getegid()) &&
        fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Not allowed: the new file is the user's own, as any file they create.
    }
    fchmod(fd, old->st_mode & 07777);
}

static void StartSubtitleFile(SubtitleFile* subtitle) {
    subtitle->stream = NULL;
    subtitle->replacing = false;
    subtitle->existed = false;
}

static ConvertOutcome CreateSubtitleFile(const char* path, FILE* source, SubtitleFile* subtitle) {
    StartSubtitleFile(subtitle);
    if (!FollowLinks(path, subtitle->target) ||
        !ComposeTemporaryPath(subtitle->target, subtitle->temporary)) {
        return OpenInPlace(path, source, subtitle);
    }
    // Opened for writing without truncation: a read-only file is refused, and a name leading
    // to the source is found out while the source is still whole.
    const int old = open(subtitle->target, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (old < 0) {
        if (errno != ENOENT) {
            return kSubtitleNotCreated;
        }
    } else {
        if (IsSameFile(old, fileno(source))) {
            close(old);
            return kSubtitleIsSource;
        }
        // A device is written to as it is; a file with other names is written in place, so
        // that every name goes on to show the same subtitle.
        if (fstat(old, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink > 1) {
            return TruncateInPlace(old, subtitle);
        }
        close(old);
        subtitle->existed = true;
    }
    int fd = CreateTemporary(subtitle->temporary);
    if (fd < 0 && errno == EEXIST) {
        fd =
            RemoveLeftover(subtitle->temporary, source) ? CreateTemporary(subtitle->temporary) : -1;
        if (fd < 0) {
            errno = EBUSY;  // another run is writing it
        }
    }
    if (fd < 0) {
        return errno == ENAMETOOLONG ? OpenInPlace(path, source, subtitle) : kSubtitleNotCreated;
    }
    if (subtitle->existed) {
        TakeOwnerAndMode(fd, &status);
    }
    subtitle->stream = fdopen(fd, "wb");
    if (subtitle->stream == NULL) {
        close(fd);
        unlink(subtitle->temporary);
        return kSubtitleNotCreated;
    }
    subtitle->replacing = true;
    return kConverted;
}

static int SyncFile(int fd) {
    return fsync(fd);
}

static int WriteFailureReason(FILE* /*stream*/, int reason) {
    return reason;
}

static bool MoveIntoPlace(const SubtitleFile* subtitle) {
    return rename(subtitle->temporary, subtitle->target) == 0;
}
#endif

// The subtitle file for an open source: kConverted, or kSubtitleIsSource or
// kSubtitleNotCreated, and then the source is closed too, errno kept.
static ConvertOutcome CreateSubtitle(const char* path, FILE* source, SubtitleFile* subtitle) {
    const ConvertOutcome created = CreateSubtitleFile(path, source, subtitle);
    if (created != kConverted) {
        const int reason = errno;
        fclose(source);
        errno = reason;
    }
    return created;
}

// Closes both files once the subtitle is written (or failed to be, when not `written`); a
// new subtitle then takes the old one's place, or is removed. errno tells why it failed.
// The source is closed last: while it is open without write sharing, Windows lets no
// rename land on it.
static ConvertOutcome CloseConversion(FILE* source, SubtitleFile* subtitle, bool written) {
    int reason = errno;  // of the failed write, if one failed
    if (!subtitle->replacing) {
        fclose(source);
        if (fclose(subtitle->stream) != 0) {
            written = false;
        }
        return written ? kConverted : kSubtitleWriteFailed;
    }
    if (!written) {
        reason = WriteFailureReason(subtitle->stream, reason);
    }
    // Whole on the disk before it takes the old one's name, so that a crash leaves either.
    if (written && (fflush(subtitle->stream) != 0 || SyncFile(fileno(subtitle->stream)) != 0)) {
        written = false;
        reason = errno;
    }
    if (fclose(subtitle->stream) != 0 && written) {
        written = false;
        reason = errno;
    }
    ConvertOutcome outcome = written ? kConverted : kSubtitleNotWritten;
    if (written && !MoveIntoPlace(subtitle)) {
        outcome = kSubtitleNotReplaced;
        reason = errno;
    }
    if (outcome != kConverted) {
        remove(subtitle->temporary);
    }
    fclose(source);
    errno = reason;
    return outcome;
}
