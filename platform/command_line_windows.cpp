// torvane-convert's file names on Windows: read from the wide command line, spelt in the
// ANSI code page that the converter opens files with, and expanded where they hold
// wildcards. The window's rules hold: a name the code page cannot spell exactly, or a path
// of kPathBufferSize bytes or more, is refused and never stands for some other file.
#include "platform/command_line.h"

#include <windows.h>

#include <errno.h>
#include <string.h>

#include "platform/windows_command_line.h"
#include "shared/globals.h"

enum {
    kCommandLineChars = 32768,  // the longest command line Windows passes, and its NUL
    kMaxArguments = kCommandLineChars / 2 + 1,
    kAnsiBytesPerChar = 3,  // the most, when the ANSI code page is UTF-8
    kAnsiTextBytes = kAnsiBytesPerChar * kCommandLineChars,
    kNameChars = MAX_PATH,  // a name in a folder listing, and its NUL
    kMatchPathChars = kCommandLineChars + kNameChars,
    kBatchNames = 128,
};

enum { kArgumentFresh, kArgumentWalking, kArgumentDone };

// A Japanese console shows code page 932, the encoding the program's names are in already.
const TerminalEncoding kTerminalEncoding = kTerminalCodePage932;

static wchar_t s_wideText[kCommandLineChars];
static SplitArgument s_arguments[kMaxArguments];
static bool s_spelled[kMaxArguments];
static char s_ansiText[kAnsiTextBytes];
static char* s_ansiArgv[kMaxArguments + 1];

// True when the ANSI text reads back as exactly the wide one.
static bool ReadsBackAs(const char* ansi, const wchar_t* wide) {
    static wchar_t readBack[kMatchPathChars];
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, -1, readBack, kMatchPathChars) !=
               0 &&
           wcscmp(readBack, wide) == 0;
}

// Writes the ANSI spelling of wide into ansi; true only when it is exact. Without best-fit
// mapping a missing character comes out as the code page's default character ("?") rather
// than as a look-alike letter ("e" for "é") that could name another file.
static bool SpellInAnsi(const wchar_t* wide, char* ansi, int ansiSize) {
    const bool utf8 = GetACP() == CP_UTF8;  // takes neither the flag nor the default
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1, ansi, ansiSize, NULL,
                            utf8 ? NULL : &usedDefault) == 0) {
        ansi[0] = '\0';
        return false;
    }
    return !usedDefault && ReadsBackAs(ansi, wide);
}

void StartPlatform(int* argc, char*** argv) {
    // Before anything can load a DLL: never from the program's own folder, which may be a
    // Downloads folder holding a planted one.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    const int count = SplitCommandLine(GetCommandLineW(), s_wideText, kCommandLineChars,
                                       s_arguments, kMaxArguments);
    char* ansi = s_ansiText;
    for (int i = 0; i < count; ++i) {
        const int room = static_cast<int>(s_ansiText + kAnsiTextBytes - ansi);
        s_spelled[i] = SpellInAnsi(s_wideText + s_arguments[i].start, ansi, room);
        s_ansiArgv[i] = ansi;
        ansi += strlen(ansi) + 1;
    }
    s_ansiArgv[count] = NULL;
    *argc = count;
    *argv = s_ansiArgv;
}

// True when the path, made full, takes kPathBufferSize bytes or more in the ANSI code page.
// Counted from the wide path: the ANSI functions fail on such paths in their own ways.
static bool IsTooLong(const wchar_t* wide, const char* ansi) {
    static wchar_t fullPath[kMatchPathChars];
    if (strlen(ansi) >= kPathBufferSize) {
        return true;
    }
    const DWORD chars = GetFullPathNameW(wide, kMatchPathChars, fullPath, NULL);
    if (chars == 0) {
        return false;  // not a path at all; opening it will say why
    }
    return chars >= kMatchPathChars ||
           WideCharToMultiByte(CP_ACP, 0, fullPath, -1, NULL, 0, NULL, NULL) > kPathBufferSize;
}

// Refuses what the window refuses, and otherwise hands the ANSI path on.
static FileNameStep TakeName(FileArgument* argument, const wchar_t* wide, const char* ansi,
                             bool spelled, const char** path) {
    *path = ansi;
    if (!spelled) {
        argument->codePage = GetACP();
        return kNameUnspellable;
    }
    return IsTooLong(wide, ansi) ? kNameTooLong : kNameToConvert;
}

// The walk through the matches of one pattern. Matches are taken in batches of the first
// kBatchNames names after the last one given, one pass over the folder for each batch, so
// that any number of them needs no more memory than this.
static wchar_t s_search[kMatchPathChars];  // the pattern's folder, then the name
static int s_folderChars;
static const wchar_t* s_pattern;
static wchar_t s_batch[kBatchNames][kNameChars];
static int s_batchCount;
static int s_batchNext;
static bool s_morePasses;
static bool s_anyGiven;
static wchar_t s_lastGiven[kNameChars];

// Puts the name in its place in the sorted batch, dropping the batch's last name if full.
static void AddToBatch(const wchar_t* name) {
    int place = s_batchCount;
    while (place > 0 && CompareNames(name, s_batch[place - 1]) < 0) {
        --place;
    }
    if (place == kBatchNames) {
        s_morePasses = true;
        return;
    }
    if (s_batchCount == kBatchNames) {
        s_morePasses = true;
        --s_batchCount;
    }
    memmove(s_batch[place + 1], s_batch[place], (s_batchCount - place) * sizeof(s_batch[0]));
    lstrcpynW(s_batch[place], name, kNameChars);
    ++s_batchCount;
}

static bool IsDotEntry(const wchar_t* name) {
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// One pass over the folder. A file created meanwhile is seen by a later pass only if it
// sorts after the last name given; the subtitle file of a name ending in ".txt" (talk.srt
// for talk.txt) sorts before its source and so is never among them.
static void FillBatch() {
    s_batchCount = 0;
    s_batchNext = 0;
    s_morePasses = false;
    lstrcpynW(s_search + s_folderChars, L"*", kMatchPathChars - s_folderChars);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileExW(s_search, FindExInfoBasic, &found, FindExSearchNameMatch, NULL,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const wchar_t* name = found.cFileName;
        if (!IsDotEntry(name) && NameMatches(s_pattern, name) &&
            (!s_anyGiven || CompareNames(name, s_lastGiven) > 0)) {
            AddToBatch(name);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Begins the walk; false when the folder part is already too long to hold a name.
static bool StartMatches(const wchar_t* wide) {
    s_pattern = LastComponent(wide);
    s_folderChars = static_cast<int>(s_pattern - wide);
    s_anyGiven = false;
    if (s_folderChars + kNameChars > kMatchPathChars) {
        return false;
    }
    wmemcpy(s_search, wide, s_folderChars);
    FillBatch();
    return s_batchCount > 0;
}

// The next match's path, wide; NULL when there are no more.
static const wchar_t* NextMatch() {
    if (s_batchNext == s_batchCount && s_morePasses) {
        FillBatch();
    }
    if (s_batchNext == s_batchCount) {
        return NULL;
    }
    const wchar_t* name = s_batch[s_batchNext++];
    lstrcpynW(s_lastGiven, name, kNameChars);
    s_anyGiven = true;
    lstrcpynW(s_search + s_folderChars, name, kMatchPathChars - s_folderChars);
    return s_search;
}

void StartFileArgument(FileArgument* argument, int index, const char* text) {
    argument->index = index;
    argument->text = text;
    argument->state = kArgumentFresh;
    argument->codePage = 0;
}

FileNameStep NextFileName(FileArgument* argument, const char** path) {
    const SplitArgument* split = &s_arguments[argument->index];
    if (argument->state == kArgumentDone) {
        return kNoMoreNames;
    }
    if (!split->expand) {
        argument->state = kArgumentDone;
        return TakeName(argument, s_wideText + split->start, argument->text,
                        s_spelled[argument->index], path);
    }
    if (argument->state == kArgumentFresh) {
        argument->state = kArgumentWalking;
        if (!StartMatches(s_wideText + split->start)) {
            // Converted as it stands, it fails just as a missing file does.
            argument->state = kArgumentDone;
            *path = argument->text;
            return kNameToConvert;
        }
    }
    const wchar_t* match = NextMatch();
    if (match == NULL) {
        argument->state = kArgumentDone;
        return kNoMoreNames;
    }
    static char ansi[kAnsiBytesPerChar * kMatchPathChars];
    const bool spelled = SpellInAnsi(match, ansi, sizeof(ansi));
    return TakeName(argument, match, ansi, spelled, path);
}

// Nothing on Windows can cut short a file while it is mapped.
void StopAtCutShortFiles(const char* /*line*/) {}

static bool IsFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int RestateOpenFailure(const char* path, int reason) {
    if (reason == EACCES && IsFolder(path)) {
        return EISDIR;
    }
    if (reason == EINVAL && strpbrk(path, "*?") != NULL) {
        return ENOENT;  // a pattern that matched nothing; no file has such a name
    }
    return reason;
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

// The sharing mode the source is open with stopped the subtitle's creation.
bool SubtitleNamesSource(const char* path, const char* subtitlePath) {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return IdentifyFile(path, &a) && IdentifyFile(subtitlePath, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}
