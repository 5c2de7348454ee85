// ASCII letters compared without regard to case, for names the user may write either way.
#pragma once

#include <stddef.h>

inline char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `length` bytes at a and b are the same but for the case of ASCII letters. Compared
// with their NULs, two strings are so only whole; a difference stops the comparison.
inline bool SameIgnoringAsciiCase(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}
