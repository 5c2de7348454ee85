// Code page 932 through MultiByteToWideChar, on Windows.
#include <windows.h>

#include "platform/system_cp932.h"

bool OpenSystemCp932(SystemCp932* system) {
    system->converter = NULL;
    return IsValidCodePage(932) != 0;
}

// Refusing what the code page does not define: exactly one UTF-16 unit must come out (code
// page 932 reaches no further than U+FFFF).
unsigned long DecodeWithSystemCp932(const unsigned char* bytes, size_t length, void* /*system*/) {
    wchar_t wide[4];
    const int count =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                            static_cast<int>(length), wide, 4);
    return count == 1 ? static_cast<unsigned long>(wide[0]) : kNoCodePoint;
}

void CloseSystemCp932(SystemCp932* /*system*/) {}
