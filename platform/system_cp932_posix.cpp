// Code page 932 through iconv, on POSIX systems.
#include <iconv.h>

#include "platform/system_cp932.h"

bool OpenSystemCp932(SystemCp932* system) {
    const iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    system->converter = static_cast<void*>(converter);
    return true;
}

// One sequence through iconv to UTF-32LE: exactly one character must come out, and every
// input byte must be used.
unsigned long DecodeWithSystemCp932(const unsigned char* bytes, size_t length, void* system) {
    iconv_t converter = static_cast<iconv_t>(static_cast<SystemCp932*>(system)->converter);
    iconv(converter, NULL, NULL, NULL, NULL);
    char input[2] = {static_cast<char>(bytes[0]), length > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char output[8];
    char* in = input;
    char* out = reinterpret_cast<char*>(output);
    size_t inLeft = length;
    size_t outLeft = sizeof(output);
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        sizeof(output) - outLeft != 4) {
        return kNoCodePoint;
    }
    return output[0] | (output[1] << 8) | (static_cast<unsigned long>(output[2]) << 16) |
           (static_cast<unsigned long>(output[3]) << 24);
}

void CloseSystemCp932(SystemCp932* system) {
    iconv_close(static_cast<iconv_t>(system->converter));
}
