// On POSIX systems the locale variables alone choose, and terminals read UTF-8.
#include "platform/user_language.h"

bool SystemLanguageIsJapanese() {
    return false;
}

void PutJapaneseText(FILE* out, const char* text, size_t length, TextEncoding /*encoding*/) {
    fwrite(text, 1, length, out);
}

void PutEnglishText(FILE* out, const char* text, size_t length, TextEncoding /*encoding*/) {
    fwrite(text, 1, length, out);
}
