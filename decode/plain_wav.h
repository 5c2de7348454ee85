// A WAV file of plain samples (integer PCM of 8, 16, 24 or 32 bits, or float of 32 or 64),
// read without any decoder library: the commonest recording costs neither the libraries'
// memory (some 30 MB for FFmpeg's) nor their start, and gives the very same samples on every
// system.
#pragma once

#include "decode/recording.h"

// Reads path if it is such a WAV and sets *outcome. Returns false, having handed nothing
// over, when it is not one (another container, compressed or unusual samples, RF64): the
// system's decoder is then asked.
bool ReadPlainWav(const char* path, SoundConsumer consume, void* context,
                  RecordingOutcome* outcome);
