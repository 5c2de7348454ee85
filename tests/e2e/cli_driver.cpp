// Test helper run under Wine: starts torvane-convert.exe with an exact command line, as
// cmd.exe or Explorer would, and tells what became of it.
//   torvane-cli-driver plain "<command line>"
//     Runs it with this helper's standard handles and exits with its exit status.
//   torvane-cli-driver <console|shared|redirected> <ready file> "<command line>"
//     console:    in a console of its own, with no handles given: as Explorer starts it
//     shared:     in a console this helper shares with it: as from cmd.exe
//     shared-utf8: the same, the console's output code page 65001 (as after chcp 65001);
//                 once the program has ended, prints the text of the console screen too
//     redirected: in a console of its own, but reading its input from NUL and writing to
//                 this helper's output
//     Once the ready file exists (the program has then reached its last file), waits up to
//     kExitSeconds for the program to end and prints "exited N". If it is still running,
//     prints "waiting" and the text of its console screen, presses Enter in that console
//     and prints "after key: exited N" (or "after key: still running").
// The console modes need a display: Wine draws a console of its own as a window.
#include <windows.h>

#include <shellapi.h>
#include <stdio.h>

enum {
    kReadySeconds = 120,
    kExitSeconds = 10,
    kScreenChars = 200 * 100,
};

static HANDLE s_report;

static void Report(const wchar_t* text) {
    char utf8[4 * kScreenChars];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), NULL, NULL);
    DWORD written;
    if (bytes > 1) {
        WriteFile(s_report, utf8, bytes - 1, &written, NULL);
    }
    WriteFile(s_report, "\n", 1, &written, NULL);
}

static void ReportExit(const wchar_t* prefix, HANDLE process, DWORD waitMs) {
    wchar_t line[64];
    DWORD code = 0;
    if (WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &code)) {
        swprintf(line, 64, L"%lsexited %lu", prefix, code);
    } else {
        swprintf(line, 64, L"%lsstill running", prefix);
    }
    Report(line);
}

static HANDLE OpenConsoleFile(const wchar_t* name, bool inheritable) {
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), NULL, inheritable};
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &attributes, OPEN_EXISTING, 0, NULL);
}

// Prints "screen: " and the console screen's rows one after another, as one line without
// its trailing blanks: a message the console wrapped is whole again.
static void ReportScreen() {
    HANDLE output = OpenConsoleFile(L"CONOUT$", false);
    CONSOLE_SCREEN_BUFFER_INFO info;
    static wchar_t screen[kScreenChars + 16] = L"screen: ";
    const int start = lstrlenW(screen);
    DWORD got = 0;
    if (GetConsoleScreenBufferInfo(output, &info)) {
        const DWORD cells = (DWORD)info.dwSize.X * (DWORD)info.dwSize.Y;
        ReadConsoleOutputCharacterW(output, screen + start,
                                    cells < (DWORD)kScreenChars ? cells : (DWORD)kScreenChars,
                                    {0, 0}, &got);
    }
    while (got > 0 && screen[start + got - 1] == L' ') {
        --got;
    }
    screen[start + got] = L'\0';
    Report(screen);
    CloseHandle(output);
}

static void PressEnter() {
    HANDLE input = OpenConsoleFile(L"CONIN$", false);
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written;
    WriteConsoleInputW(input, keys, 2, &written);
    CloseHandle(input);
}

static bool WaitForFile(const wchar_t* path) {
    for (int i = 0; i < kReadySeconds * 10; ++i) {
        if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

static int RunPlain(wchar_t* commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE handles[] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
    for (HANDLE handle : handles) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 125;
    GetExitCodeProcess(process.hProcess, &code);
    return (int)code;
}

static int RunInConsole(const wchar_t* mode, const wchar_t* readyFile, wchar_t* commandLine) {
    const bool utf8 = lstrcmpW(mode, L"shared-utf8") == 0;
    const bool shared = utf8 || lstrcmpW(mode, L"shared") == 0;
    const bool redirected = lstrcmpW(mode, L"redirected") == 0;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    DWORD flags = CREATE_NEW_CONSOLE;
    // Handles of its own new console, not this helper's pipes, unless given explicitly.
    SetStdHandle(STD_INPUT_HANDLE, NULL);
    SetStdHandle(STD_OUTPUT_HANDLE, NULL);
    SetStdHandle(STD_ERROR_HANDLE, NULL);
    if (shared) {
        FreeConsole();
        AllocConsole();
        if (utf8) {
            SetConsoleOutputCP(CP_UTF8);
        }
        flags = 0;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = OpenConsoleFile(L"CONIN$", true);
        startup.hStdOutput = startup.hStdError = OpenConsoleFile(L"CONOUT$", true);
    } else if (redirected) {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), NULL, TRUE};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput =
            CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, NULL);
        SetHandleInformation(s_report, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        startup.hStdOutput = startup.hStdError = s_report;
    }
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, shared || redirected, flags, NULL, NULL,
                        &startup, &process)) {
        Report(L"cannot start");
        return 1;
    }
    if (!WaitForFile(readyFile)) {
        Report(L"never ready");
    }
    if (WaitForSingleObject(process.hProcess, kExitSeconds * 1000) == WAIT_OBJECT_0) {
        ReportExit(L"", process.hProcess, 0);
        if (utf8) {
            ReportScreen();
        }
        return 0;
    }
    Report(L"waiting");
    if (!shared) {
        FreeConsole();
        AttachConsole(process.dwProcessId);
    }
    ReportScreen();
    PressEnter();
    ReportExit(L"after key: ", process.hProcess, kExitSeconds * 1000);
    TerminateProcess(process.hProcess, 124);
    return 0;
}

int main() {
    s_report = GetStdHandle(STD_OUTPUT_HANDLE);
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count == 3 && lstrcmpW(args[1], L"plain") == 0) {
        return RunPlain(args[2]);
    }
    if (count == 4) {
        return RunInConsole(args[1], args[2], args[3]);
    }
    Report(L"usage: torvane-cli-driver plain|console|shared|redirected [ready-file] \"line\"");
    return 2;
}
