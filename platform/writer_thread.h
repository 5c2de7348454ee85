// Where the system has threads to spare, a subtitle is written on a thread of its own: the
// conversion fills one buffer while the last one is copied to the system and sent to the
// disk, which on two processors takes the write's time off the conversion's.
#pragma once

#include <stddef.h>

#include "platform/subtitle_file.h"

// The output that hands full buffers of `bufferBytes` to the writing thread, started (and its
// buffers allocated) on the first call; NULL if no thread can be started or there is none
// to be had, and then the writer writes them itself.
const SubtitleOutput* WriterThreadOutput(size_t bufferBytes);
