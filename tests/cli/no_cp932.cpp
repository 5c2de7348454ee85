// Loaded before the C library in a test, it stands for a system that has no converter for
// code page 932: every iconv_open fails as glibc's does for an encoding it does not know.
#include <errno.h>
#include <iconv.h>

extern "C" iconv_t iconv_open(const char* /*to*/, const char* /*from*/) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}
