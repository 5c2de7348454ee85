// Why a timing found no times for a script's entries. Nothing in timing/ prints: the command
// line words each outcome.
#pragma once

enum TimingOutcome {
    kTimingFound,
    kTimingOutOfMemory,           // the durations of a reading speed could not all be kept
    kTimingScriptOutOfMemory,     // the entries' weights could not all be kept
    kTimingScriptHasNoText,       // nothing in the script to time to the recording
    kTimingRecordingNotOpened,    // missing, unreadable, a folder (the reason tells why)
    kTimingRecordingNotSound,     // not a recording this system can decode, or a damaged one
    kTimingRecordingHasNoSound,   // a video without a sound stream
    kTimingDecodersMissing,       // the system's decoders cannot be loaded
    kTimingRecordingOutOfMemory,  // memory ran out while the recording was read
    kTimingAlignOutOfMemory,      // memory ran out while the entries were aligned
    kTimingNoSpeech,              // the recording holds no speech
};
