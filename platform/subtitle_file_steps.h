// The calls that subtitle_file.cpp's steps make of each system: one file per system defines
// them all (subtitle_file_posix.cpp, subtitle_file_windows.cpp).
#pragma once

#include <stddef.h>
#include <stdio.h>

#include "platform/subtitle_file.h"

// How much of kSubtitlePathRoom the system's calls take: a path and its NUL.
extern const size_t kSubtitlePathBytes;

// Copies path into copy (kSubtitlePathBytes); false when it does not fit.
bool CopyPath(const char* path, char* copy);

// The file that writing to path replaces: path itself, or where a chain of symbolic links
// from it ends (the new subtitle replaces that file, and the links stay links). False when
// it cannot be told within kSubtitlePathBytes.
bool FindTarget(const char* path, char* target);

// An existing subtitle file, as a conversion finds it before writing anything.
enum OldSubtitleState {
    kOldSubtitleAbsent,       // none: the new one is moved into its place
    kOldSubtitleReplaceable,  // a file that may be replaced whole
    kOldSubtitleInPlace,      // to be written in place: a device, or a file with other names
    kOldSubtitleIsSource,     // another name of the source
    kOldSubtitleRefused,      // read-only, a folder, held by another program; errno tells why
};

// What is kept of an old subtitle for the new one: its open descriptor where it is written
// in place, and its owner and permissions where the system has them.
struct OldSubtitle {
    int fd;
    unsigned long owner;
    unsigned long group;
    unsigned long mode;
};

// Looks at the file at target, asking for what replacing it takes (writing it), so that a
// file the user may not write is refused here and a name leading to the source is found out
// while the source is still whole.
OldSubtitleState InspectOldSubtitle(const char* target, FILE* source, OldSubtitle* old);

// Opens path to be written in place, truncated: kFilesReady, kFileSubtitleIsSource or
// kFileSubtitleNotCreated. Nothing is truncated before the name is known not to lead to the
// source.
FileOutcome OpenInPlace(const char* path, FILE* source, SubtitleFile* subtitle);

// Writes in place the old subtitle that InspectOldSubtitle said so of.
FileOutcome WriteOldInPlace(const char* path, FILE* source, OldSubtitle* old,
                            SubtitleFile* subtitle);

// Creates the file at path, only where no file has the name, so that no other run can take
// it while it is written; returns its descriptor, or -1 (errno EEXIST when a file has it).
int CreateTemporary(const char* path);

// Removes the file at path if it is a leftover of a killed run, not a file that a run is
// still writing; true when removed.
bool RemoveLeftover(const char* path, FILE* source);

// Gives the new file the old one's owner, where the system allows it, and its permissions.
void TakeOwnerAndMode(int fd, const OldSubtitle* old);

// The stream of the new temporary file; NULL (the file closed and removed) if there is none.
FILE* OpenTemporaryStream(int fd, const char* path);

// Flushes the file's bytes to the disk; 0, or -1 with errno set.
int SyncFile(FILE* stream);

// The real reason of a failed write, where the C runtime reports another.
int WriteFailureReason(FILE* stream, int reason);

// Puts the complete, closed temporary file in the place of the target; false (errno set) if
// it could not be done.
bool MoveIntoPlace(const SubtitleFile* subtitle);

// Asks the system to start writing `length` bytes from `offset` out to the disk, where it
// can be asked.
void StartWriteOut(FILE* stream, unsigned long long offset, size_t length);
