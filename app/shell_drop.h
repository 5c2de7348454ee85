// The shell's four drop functions, taken at run time from SHELL32 in the system folder.
// Importing SHELL32 would load it, and the DLLs it needs, before WinMain runs, searching the
// program's own folder first: a file named like one of them left there (in a downloads
// folder, say) would run its code inside the program.
#pragma once

#include <windows.h>

#include <shellapi.h>

// False when SHELL32 or one of its drop functions cannot be had; then the functions below
// do nothing, so the window works on but accepts no drops.
bool LoadShellDropFunctions();

void AcceptDroppedFiles(HWND window);
UINT QueryDroppedFileA(HDROP drop, UINT index, char* path, UINT size);
UINT QueryDroppedFileW(HDROP drop, UINT index, wchar_t* path, UINT size);
void FinishDrop(HDROP drop);
