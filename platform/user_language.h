// The language torvane-convert's messages are in, as far as the system has a say, and how a
// message reaches the user. Its text is UTF-8 as the table of messages holds it; the
// names in it are in the system's own encoding, as the program was given them.
#pragma once

#include <stdio.h>

// Whether the system's own setting asks for Japanese where no locale variable (LC_ALL,
// LC_MESSAGES, LANG) says: the user's display language on Windows; on POSIX systems no
// variable means the C locale, which is English.
bool SystemLanguageIsJapanese();

enum TextEncoding {
    kTextUtf8,    // words of the table of messages
    kTextSystem,  // a name, a number or a reason as the system gave them
};

// Writes part of a Japanese message on `out` (stdout or stderr) so that it reads right: as it
// stands on POSIX systems, whose terminals read UTF-8; on Windows as wide characters to a
// console, whatever its code page, and in code page 932 to a file or a pipe.
void PutJapaneseText(FILE* out, const char* text, size_t length, TextEncoding encoding);

// Writes part of an English message on `out` as it stands, but to a console on Windows as wide
// characters: a name in the system's code page reads right whatever the console's code page.
void PutEnglishText(FILE* out, const char* text, size_t length, TextEncoding encoding);
