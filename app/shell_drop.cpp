// The shell's drop functions, reached through pointers taken from SHELL32 at run time.
#include "app/shell_drop.h"

typedef void(WINAPI* DragAcceptFilesFunction)(HWND window, BOOL accept);
typedef UINT(WINAPI* DragQueryFileAFunction)(HDROP drop, UINT index, char* path, UINT size);
typedef UINT(WINAPI* DragQueryFileWFunction)(HDROP drop, UINT index, wchar_t* path, UINT size);
typedef void(WINAPI* DragFinishFunction)(HDROP drop);

// All four are set, or none.
static DragAcceptFilesFunction s_dragAcceptFiles;
static DragQueryFileAFunction s_dragQueryFileA;
static DragQueryFileWFunction s_dragQueryFileW;
static DragFinishFunction s_dragFinish;

// GetProcAddress gives every function one type; going through a function type without
// parameters converts it to the real one without a cast warning.
typedef void (*AnyFunction)();

bool LoadShellDropFunctions() {
    // The system folder only, whatever the default search order is.
    HMODULE shell = LoadLibraryExW(L"shell32.dll", NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (shell == NULL) {
        return false;
    }
    FARPROC accept = GetProcAddress(shell, "DragAcceptFiles");
    FARPROC queryA = GetProcAddress(shell, "DragQueryFileA");
    FARPROC queryW = GetProcAddress(shell, "DragQueryFileW");
    FARPROC finish = GetProcAddress(shell, "DragFinish");
    if (accept == NULL || queryA == NULL || queryW == NULL || finish == NULL) {
        FreeLibrary(shell);
        return false;
    }
    // SHELL32 stays loaded until the process ends.
    s_dragAcceptFiles =
        reinterpret_cast<DragAcceptFilesFunction>(reinterpret_cast<AnyFunction>(accept));
    s_dragQueryFileA =
        reinterpret_cast<DragQueryFileAFunction>(reinterpret_cast<AnyFunction>(queryA));
    s_dragQueryFileW =
        reinterpret_cast<DragQueryFileWFunction>(reinterpret_cast<AnyFunction>(queryW));
    s_dragFinish = reinterpret_cast<DragFinishFunction>(reinterpret_cast<AnyFunction>(finish));
    return true;
}

void AcceptDroppedFiles(HWND window) {
    if (s_dragAcceptFiles != NULL) {
        s_dragAcceptFiles(window, TRUE);
    }
}

// Without SHELL32 a drop message can only come from another program sending one; it reads
// as a drop of one empty name.
UINT QueryDroppedFileA(HDROP drop, UINT index, char* path, UINT size) {
    if (s_dragQueryFileA != NULL) {
        return s_dragQueryFileA(drop, index, path, size);
    }
    if (path != NULL && size > 0) {
        path[0] = '\0';
    }
    return 0;
}

UINT QueryDroppedFileW(HDROP drop, UINT index, wchar_t* path, UINT size) {
    if (s_dragQueryFileW != NULL) {
        return s_dragQueryFileW(drop, index, path, size);
    }
    if (path != NULL && size > 0) {
        path[0] = L'\0';
    }
    return 0;
}

void FinishDrop(HDROP drop) {
    if (s_dragFinish != NULL) {
        s_dragFinish(drop);
    }
}
