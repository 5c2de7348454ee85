// The code page 932 table from iconv, on POSIX systems.
#include <iconv.h>

#include "convert/cp932_table.h"

// One sequence through iconv to UTF-32LE: exactly one character must come out, and every
// input byte must be used.
static unsigned long DecodeWithIconv(const unsigned char* bytes, size_t length, void* context) {
    iconv_t converter = *static_cast<iconv_t*>(context);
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

const Cp932Table* LoadCp932Table() {
    static Cp932Table table;
    static int state;  // 0: not tried yet, 1: filled, -1: no converter
    if (state == 0) {
        iconv_t converter = iconv_open("UTF-32LE", "CP932");
        state = -1;
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            if (FillCp932Table(&table, DecodeWithIconv, &converter)) {
                state = 1;
            }
            iconv_close(converter);
        }
    }
    return state == 1 ? &table : NULL;
}
