// The code page 932 table from MultiByteToWideChar, on Windows.
#include <windows.h>

#include "convert/cp932_table.h"

// One sequence through the system's code page 932, refusing what it does not define: exactly
// one UTF-16 unit must come out (code page 932 reaches no further than U+FFFF).
static unsigned long DecodeWithCodePage(const unsigned char* bytes, size_t length, void*) {
    wchar_t wide[4];
    const int count =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                            static_cast<int>(length), wide, 4);
    return count == 1 ? static_cast<unsigned long>(wide[0]) : kNoCodePoint;
}

const Cp932Table* LoadCp932Table() {
    static Cp932Table table;
    static int state;  // 0: not tried yet, 1: filled, -1: the system cannot decode
    if (state == 0) {
        state = IsValidCodePage(932) && FillCp932Table(&table, DecodeWithCodePage, NULL) ? 1 : -1;
    }
    return state == 1 ? &table : NULL;
}
