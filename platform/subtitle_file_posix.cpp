// The subtitle file's calls on POSIX systems. Files are opened without blocking, so that a
// FIFO named like a text file cannot hang the caller; the same-file checks compare devices
// and inodes.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/subtitle_file_steps.h"

const size_t kSubtitlePathBytes = kSubtitlePathRoom;

// Whether an open source is a regular file: kFilesReady if so. A folder is a file that cannot
// be opened (errno EISDIR); a FIFO or a device is not a regular file.
static FileOutcome CheckSourceType(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) {
        return kFileSourceNotOpened;
    }
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return kFileSourceNotOpened;
    }
    return S_ISREG(status.st_mode) ? kFilesReady : kFileSourceNotRegular;
}

FileOutcome OpenSource(const char* path, FILE** source) {
    *source = NULL;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return kFileSourceNotOpened;
    }
    const FileOutcome checked = CheckSourceType(fd);
    if (checked != kFilesReady) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return checked;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *source = fdopen(fd, "rb");
    if (*source == NULL) {
        close(fd);
        return kFileSourceNotOpened;
    }
    return kFilesReady;
}

static bool IsSameFile(int first, int second) {
    struct stat a;
    struct stat b;
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Where the old file is written in place: truncated, unless empty (on some file systems
// truncating to zero makes the close wait for the whole file to be written out).
static FileOutcome TruncateInPlace(int fd, SubtitleFile* subtitle) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        ftruncate(fd, 0) != 0) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return kFileSubtitleNotCreated;
    }
    subtitle->stream = fdopen(fd, "wb");
    if (subtitle->stream == NULL) {
        close(fd);
        return kFileSubtitleNotCreated;
    }
    return kFilesReady;
}

// Opened without truncation first, so that a name leading to the source (the same path, a
// link, a case-folding file system) is found out while the source is still whole.
FileOutcome OpenInPlace(const char* path, FILE* source, SubtitleFile* subtitle) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return kFileSubtitleNotCreated;
    }
    if (IsSameFile(fd, fileno(source))) {
        close(fd);
        return kFileSubtitleIsSource;
    }
    return TruncateInPlace(fd, subtitle);
}

FileOutcome WriteOldInPlace(const char* /*path*/, FILE* /*source*/, OldSubtitle* old,
                            SubtitleFile* subtitle) {
    return TruncateInPlace(old->fd, subtitle);
}

bool FindTarget(const char* path, char* target) {
    if (!CopyPath(path, target)) {
        return false;
    }
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (lstat(target, &status) != 0 || !S_ISLNK(status.st_mode)) {
            return true;
        }
        char link[kSubtitlePathRoom];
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

// Opened for writing without truncation: a read-only file is refused, and a name leading to
// the source is found out while the source is still whole. A device is written to as it is;
// a file with other names is written in place, so that every name goes on to show the same
// subtitle.
OldSubtitleState InspectOldSubtitle(const char* target, FILE* source, OldSubtitle* old) {
    old->fd = open(target, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (old->fd < 0) {
        return errno == ENOENT ? kOldSubtitleAbsent : kOldSubtitleRefused;
    }
    if (IsSameFile(old->fd, fileno(source))) {
        close(old->fd);
        return kOldSubtitleIsSource;
    }
    struct stat status;
    if (fstat(old->fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink > 1) {
        return kOldSubtitleInPlace;
    }
    close(old->fd);
    old->fd = -1;
    old->owner = status.st_uid;
    old->group = status.st_gid;
    old->mode = status.st_mode;
    return kOldSubtitleReplaceable;
}

// Locked while it is written, so that another run can tell it from a leftover.
int CreateTemporary(const char* path) {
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

// A leftover of a killed run is a plain file that nobody holds locked.
bool RemoveLeftover(const char* path, FILE* source) {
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

// The owner first, where the system allows it (as root does), then the permission bits:
// after, because a change of owner clears the set-user-ID bits.
void TakeOwnerAndMode(int fd, const OldSubtitle* old) {
    const uid_t owner = static_cast<uid_t>(old->owner);
    const gid_t group = static_cast<gid_t>(old->group);
    if ((owner != geteuid() || group != getegid()) && fchown(fd, owner, group) != 0) {
        // Not allowed: the new file is the user's own, as any file they create.
    }
    fchmod(fd, static_cast<mode_t>(old->mode & 07777));
}

FILE* OpenTemporaryStream(int fd, const char* path) {
    FILE* stream = fdopen(fd, "wb");
    if (stream == NULL) {
        close(fd);
        unlink(path);
    }
    return stream;
}

int SyncFile(FILE* stream) {
    return fsync(fileno(stream));
}

int WriteFailureReason(FILE* /*stream*/, int reason) {
    return reason;
}

bool MoveIntoPlace(const SubtitleFile* subtitle) {
    return rename(subtitle->temporary, subtitle->target) == 0;
}

// Only Linux can be asked for a range; elsewhere the flush before the replace does it all.
void StartWriteOut(FILE* stream, unsigned long long offset, size_t length) {
#ifdef __linux__
    sync_file_range(fileno(stream), static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
#else
    (void)stream;
    (void)offset;
    (void)length;
#endif
}
