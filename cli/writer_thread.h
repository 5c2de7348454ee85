// On a system with threads, the command line writes each subtitle on a thread of its own: the
// conversion fills one buffer while the last one is copied to the system and sent to the disk,
// which on two processors takes the write's time off the conversion's.
#pragma once

#include "convert/subtitle_writer.h"

// The output that hands full buffers to the writing thread, started on the first call; NULL
// if no thread can be started, and then the writer writes them itself.
const SubtitleOutput* WriterThreadOutput();
