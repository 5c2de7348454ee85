// On Windows the writer writes each buffer itself, as the window program does.
#include "platform/writer_thread.h"

const SubtitleOutput* WriterThreadOutput(size_t /*bufferBytes*/) {
    return NULL;
}
