// What replacing a subtitle file asks of Windows itself, for the converter's file handling:
// kept apart so that the converter builds without windows.h.
#pragma once

// An existing subtitle file as a conversion finds it before writing anything.
enum OldSubtitle {
    kOldSubtitleAbsent,       // none: the new one is moved into its place
    kOldSubtitleReplaceable,  // a file that may be replaced whole
    kOldSubtitleInPlace,      // to be written in place: it has other names (hard links)
    kOldSubtitleRefused,      // read-only, a folder, or held by a program that forbids it;
                              // errno tells why
};

// Whether the subtitle file at path exists and may be replaced. Asks for what replacing it
// takes (writing and deleting), so that a file held by another program that shares reads
// only is refused here, as is the source itself under another name (letter case, short
// name): the source is open without write sharing.
OldSubtitle InspectOldSubtitle(const char* path);

// Puts the complete, closed file at temporary in the place of subtitle. The old file is
// replaced whole: a program that holds it open, sharing deletion, goes on reading its old
// bytes. False (errno set) if it could not be done.
bool ReplaceSubtitle(const char* temporary, const char* subtitle, bool existed);
