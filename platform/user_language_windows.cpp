// Messages on Windows. A console is given wide characters, which it shows whatever its code
// page (932 by default on a Japanese system, 437 or 850 on many others, 65001 after chcp
// 65001); a file or a pipe gets Japanese in code page 932, the encoding of a Japanese
// system's programs and of the names the program was given, and English as it stands.
#include "platform/user_language.h"

#include <windows.h>

#include <io.h>
#include <stdlib.h>

enum { kJapaneseCodePage = 932 };

bool SystemLanguageIsJapanese() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

// The console `out` writes to, or NULL when it goes to a file or a pipe.
static HANDLE ConsoleOf(FILE* out) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : NULL;
}

// The text as UTF-16 in a block of its own (freed by the caller), or NULL.
static wchar_t* Widen(const char* text, int length, UINT codePage, int* chars) {
    *chars = MultiByteToWideChar(codePage, 0, text, length, NULL, 0);
    wchar_t* wide = static_cast<wchar_t*>(malloc((*chars + 1) * sizeof(wchar_t)));
    if (wide != NULL) {
        MultiByteToWideChar(codePage, 0, text, length, wide, *chars);
    }
    return wide;
}

static void PutInCodePage932(FILE* out, const wchar_t* wide, int chars) {
    const int bytes = WideCharToMultiByte(kJapaneseCodePage, 0, wide, chars, NULL, 0, NULL, NULL);
    char* text = static_cast<char*>(malloc(bytes + 1));
    if (text != NULL) {
        WideCharToMultiByte(kJapaneseCodePage, 0, wide, chars, text, bytes, NULL, NULL);
        fwrite(text, 1, bytes, out);
        free(text);
    }
}

static void PutOnConsole(HANDLE console, FILE* out, const wchar_t* wide, int chars) {
    fflush(out);  // what the C runtime still holds comes first
    DWORD written;
    WriteConsoleW(console, wide, static_cast<DWORD>(chars), &written, NULL);
}

static UINT CodePageOf(TextEncoding encoding) {
    return encoding == kTextUtf8 ? CP_UTF8 : CP_ACP;
}

// A console gets the text as wide characters; a file or a pipe gets the table's words in code
// page 932 when `inCodePage932`, and everything else as it stands.
static void PutText(FILE* out, const char* text, size_t length, TextEncoding encoding,
                    bool inCodePage932) {
    HANDLE console = ConsoleOf(out);
    const bool widened = console != NULL || (inCodePage932 && encoding == kTextUtf8);
    int chars = 0;
    wchar_t* wide = length > 0 && widened
                        ? Widen(text, static_cast<int>(length), CodePageOf(encoding), &chars)
                        : NULL;
    if (wide == NULL) {
        fwrite(text, 1, length, out);
        return;
    }
    if (console != NULL) {
        PutOnConsole(console, out, wide, chars);
    } else {
        PutInCodePage932(out, wide, chars);
    }
    free(wide);
}

void PutJapaneseText(FILE* out, const char* text, size_t length, TextEncoding encoding) {
    PutText(out, text, length, encoding, true);
}

void PutEnglishText(FILE* out, const char* text, size_t length, TextEncoding encoding) {
    PutText(out, text, length, encoding, false);
}
