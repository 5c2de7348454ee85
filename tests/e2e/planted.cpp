// A DLL to plant beside the programs under test, under the names of system DLLs. Loaded, it
// adds the name it was loaded under as one line to planted-dlls.log beside it, and lets the
// program go on. It is built without the C runtime and imports only KERNEL32, which every
// process has loaded before any other DLL; so it works whatever name it is given, msvcrt.dll
// included.
#include <windows.h>

static const wchar_t kLogName[] = L"planted-dlls.log";

static void NoteLoadedName(HINSTANCE self) {
    wchar_t path[MAX_PATH + sizeof(kLogName) / sizeof(wchar_t)];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    DWORD nameStart = length;
    while (nameStart > 0 && path[nameStart - 1] != L'\\') {
        --nameStart;
    }
    char line[3 * MAX_PATH + 1];
    const int lineLength =
        WideCharToMultiByte(CP_UTF8, 0, path + nameStart, -1, line, 3 * MAX_PATH, NULL, NULL);
    if (lineLength == 0) {
        return;
    }
    line[lineLength - 1] = '\n';
    lstrcpyW(path + nameStart, kLogName);
    // Appends are whole lines even when several processes note at once.
    HANDLE log = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (log != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(log, line, (DWORD)lineLength, &written, NULL);
        CloseHandle(log);
    }
}

extern "C" BOOL WINAPI PlantedDllEntry(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        NoteLoadedName(self);
    }
    return TRUE;
}
