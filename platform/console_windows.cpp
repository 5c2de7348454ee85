// The console window on Windows. Started from cmd.exe, PowerShell, a script or with its input
// redirected, the program never waits.
#include "platform/console.h"

#include <windows.h>

static bool s_warningPrinted;

void NoteWarningPrinted() {
    s_warningPrinted = true;
}

// Only when something went wrong (a failed file, a usage error or a warning), input comes
// from a console a person can press a key in, and no other program (cmd.exe, PowerShell)
// shares that console and would keep it open anyway.
static bool ShouldWaitForKey(int status, bool warningPrinted, bool inputIsConsole,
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

static void WaitForKey(HANDLE input, void (*sayPressKey)()) {
    sayPressKey();
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read;
    while (ReadConsoleInputW(input, &record, 1, &read) && (read == 0 || !IsKeyPress(record))) {
    }
}

int FinishRun(int status, void (*sayPressKey)()) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    const bool inputIsConsole = GetConsoleMode(input, &mode) != 0;
    DWORD processes[2];
    const DWORD attached = GetConsoleProcessList(processes, 2);
    if (ShouldWaitForKey(status, s_warningPrinted, inputIsConsole, attached)) {
        WaitForKey(input, sayPressKey);
    }
    return status;
}
