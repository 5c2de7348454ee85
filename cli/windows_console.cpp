// The console window of torvane-convert. Started from Explorer (files dropped onto the
// program or a shortcut to it), it gets a console of its own that closes the moment the
// program ends; if anything went wrong it stays until a key is pressed, so that the
// messages can be read. Started from cmd.exe, PowerShell, a script or with its input
// redirected, it never waits.
#include <windows.h>

#include <stdio.h>

#include "cli/platform.h"
#include "cli/windows_console.h"
#include "convert/markers.h"

// A Japanese console shows code page 932, the encoding the program's names and messages
// are in already.
const char* const kTerminalMarker = kShiftJisMarker;

static bool s_warningPrinted;

void NoteWarningPrinted() {
    s_warningPrinted = true;
}

bool ShouldWaitForKey(int status, bool warningPrinted, bool inputIsConsole,
                      unsigned long consoleProcesses) {
    return (status != 0 || warningPrinted) && inputIsConsole && consoleProcesses == 1;
}

// Modifier keys alone do not count: switching windows with Alt+Tab must not close it.
static bool IsKeyPress(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
        return false;
    }
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LWIN:
        case VK_RWIN: return false;
    }
    return true;
}

static void WaitForKey(HANDLE input) {
    fputs("Press any key to close this window.", stderr);
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read;
    while (ReadConsoleInputW(input, &record, 1, &read) && (read == 0 || !IsKeyPress(record))) {
    }
}

int FinishRun(int status) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    const bool inputIsConsole = GetConsoleMode(input, &mode) != 0;
    DWORD processes[2];
    const DWORD attached = GetConsoleProcessList(processes, 2);
    if (ShouldWaitForKey(status, s_warningPrinted, inputIsConsole, attached)) {
        WaitForKey(input);
    }
    return status;
}
