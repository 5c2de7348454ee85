// One of the few places in convert/ that differs by platform, as opening the files does.
#include "convert/stream_length.h"

#ifdef _WIN32
#include <io.h>

long long StreamPosition(FILE* stream) {
    return _ftelli64(stream);
}

bool EndStreamHere(FILE* stream) {
    if (fflush(stream) != 0) {
        return false;
    }
    const long long at = StreamPosition(stream);
    return at >= 0 && _chsize_s(_fileno(stream), at) == 0;
}

#else
#include <sys/types.h>
#include <unistd.h>

long long StreamPosition(FILE* stream) {
    return ftello(stream);
}

bool EndStreamHere(FILE* stream) {
    if (fflush(stream) != 0) {
        return false;
    }
    const long long at = StreamPosition(stream);
    return at >= 0 && ftruncate(fileno(stream), at) == 0;
}
#endif
