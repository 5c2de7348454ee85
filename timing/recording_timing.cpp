// Timing a script to its recording, as a timer of the conversion: the first pass weighs each
// entry, `finish` decodes the recording and aligns the entries, and the writing pass takes
// their times.
#include "timing/recording_timing.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "decode/recording.h"
#include "memory/growth.h"

// Room for one more entry.
static bool Grow(RecordingTiming* timing) {
    // Grows lengths, and words only when first words are kept, to the same count. With
    // keepFirstWords off, words stays NULL, which BeginEntry and AddLine test.
    const size_t needed = timing->count + 1;
    return GrowArray(&timing->lengths, &timing->lengthsCapacity, needed, 1024) &&
           (!timing->request->keepFirstWords ||
            GrowArray(&timing->words, &timing->wordsCapacity, needed, 1024));
}

static void BeginEntry(void* context) {
    RecordingTiming* timing = static_cast<RecordingTiming*>(context);
    // Once memory ran out, later entries are no longer counted, and FindTimes reports
    // kTimingScriptOutOfMemory before any recording is read.
    if (timing->outOfMemory || !Grow(timing)) {
        timing->outOfMemory = true;
        return;
    }
    // Zeroed so the lines that follow add to an empty length.
    memset(&timing->lengths[timing->count], 0, sizeof(SpokenLength));
    if (timing->words != NULL) {
        timing->words[timing->count].text[0] = '\0';
    }
    timing->count += 1;
}

static void AddLine(void* context, const char* utf8, size_t length) {
    RecordingTiming* timing = static_cast<RecordingTiming*>(context);
    // A line before any entry has nowhere to go and is dropped; otherwise each line goes to the
    // entry begun last.
    if (timing->outOfMemory || timing->count == 0) {
        return;
    }
    const SpokenLength line = MeasureSpokenLength(utf8, length);
    AddSpokenLine(&timing->lengths[timing->count - 1], &line);
    if (timing->words != NULL) {
        AddFirstWords(&timing->words[timing->count - 1], utf8, length);
    }
}

// Reads the times FindTimes aligned. With three entries, the last ending at 9000 ms, a fourth
// index gets 9000 to 9000. With no entries, every index gets 0 to 0.
static EntryTimes TimesOf(void* context, long long index) {
    const RecordingTiming* timing = static_cast<const RecordingTiming*>(context);
    const size_t at = static_cast<size_t>(index);
    EntryTimes times = {0, 0};
    if (at < timing->count) {
        times.startMs = timing->aligned[at].startMs;
        times.endMs = timing->aligned[at].endMs;
    } else if (timing->count > 0) {
        // A source grown since the first pass: its extra entries end where the last did.
        times.startMs = timing->aligned[timing->count - 1].endMs;
        times.endMs = times.startMs;
    }
    return times;
}

// A stopped decoding counts as memory running out while reading. kRecordingDecoded, and any value
// not listed, falls through to kTimingFound.
static TimingOutcome TimingOutcomeOf(RecordingOutcome decoded) {
    switch (decoded) {
        case kRecordingNotOpened: return kTimingRecordingNotOpened;
        case kRecordingNotSound: return kTimingRecordingNotSound;
        case kRecordingHasNoSound: return kTimingRecordingHasNoSound;
        case kRecordingDecoderMissing: return kTimingDecodersMissing;
        case kRecordingStopped: return kTimingRecordingOutOfMemory;
        case kRecordingDecoded: break;
    }
    return kTimingFound;
}

static TimingOutcome TimingOutcomeOf(AlignOutcome aligned) {
    switch (aligned) {
        case kAlignNoSpeech: return kTimingNoSpeech;
        case kAlignNoEntries: return kTimingScriptHasNoText;
        case kAlignOutOfMemory: return kTimingAlignOutOfMemory;
        case kAligned: break;
    }
    return kTimingFound;
}

// Between the passes: the recording's frames and the entries aligned to them.
static TimingOutcome FindTimes(RecordingTiming* timing) {
    if (timing->outOfMemory) {
        return kTimingScriptOutOfMemory;
    }
    // The total morae are summed before the recording is opened. A script whose entries have
    // nothing to say totals 0 and gives kTimingScriptHasNoText.
    double morae = 0;
    for (size_t i = 0; i < timing->count; ++i) {
        morae += timing->lengths[i].morae;
    }
    if (morae <= 0) {
        return kTimingScriptHasNoText;
    }
    BeginSoundFrames(&timing->frames);
    // Set at once so FreeRecordingTiming frees the frames even when decoding fails below.
    timing->framesBegun = true;
    // Cleared so reason holds the errno of this decoding and not one left from earlier calls.
    errno = 0;
    const RecordingOutcome decoded =
        DecodeRecording(timing->request->recordingPath, AddSoundBlock, &timing->frames);
    if (decoded != kRecordingDecoded) {
        timing->reason = errno;
        return TimingOutcomeOf(decoded);
    }
    EndSoundFrames(&timing->frames);
    // count is above zero here, since the morae summed above were positive. The frames' own
    // out-of-memory flag is checked only after EndSoundFrames.
    timing->aligned = static_cast<AlignedEntry*>(malloc(timing->count * sizeof(AlignedEntry)));
    if (timing->frames.outOfMemory || timing->aligned == NULL) {
        return kTimingAlignOutOfMemory;
    }
    return TimingOutcomeOf(
        AlignEntries(&timing->frames, timing->lengths, timing->count, timing->aligned));
}

static bool Finish(void* context) {
    RecordingTiming* timing = static_cast<RecordingTiming*>(context);
    timing->outcome = FindTimes(timing);
    return timing->outcome == kTimingFound;
}

ConvertOutcome ConvertToRecording(const RecordingRequest* request, SourceDecoding* decoding,
                                  RecordingTiming* timing) {
    // Zeroing leaves every pointer NULL and framesBegun false, so FreeRecordingTiming may follow
    // any outcome.
    memset(timing, 0, sizeof(*timing));
    timing->request = request;
    timing->outcome = kTimingFound;
    timing->timer.context = timing;
    timing->timer.beginEntry = BeginEntry;
    timing->timer.addLine = AddLine;
    timing->timer.finish = Finish;
    timing->timer.timesOf = TimesOf;
    return ConvertFileTimed(request->scriptPath, request->subtitlePath, request->utf8, decoding,
                            &timing->timer);
}

void FreeRecordingTiming(RecordingTiming* timing) {
    if (timing->framesBegun) {
        FreeSoundFrames(&timing->frames);
        timing->framesBegun = false;
    }
    free(timing->aligned);
    free(timing->lengths);
    free(timing->words);
    timing->aligned = NULL;
    timing->lengths = NULL;
    timing->words = NULL;
}

// Needs aligned filled for every entry. With doubts none, doubtful, doubtful, none, squeezed, from
// 0 gives the run 1 to 3 with from 3, then the run 4 to 5 with from 5, then false.
bool NextDoubtfulRun(const RecordingTiming* timing, size_t* from, DoubtfulRun* run) {
    size_t i = *from;
    while (i < timing->count && timing->aligned[i].doubt == kDoubtNone) {
        ++i;
    }
    // With no doubtful entry left, *from becomes count, so later calls return false at once.
    if (i == timing->count) {
        *from = i;
        return false;
    }
    size_t end = i;
    bool squeezed = false;
    while (end < timing->count && timing->aligned[end].doubt != kDoubtNone) {
        // doubt holds flags: the run is squeezed when any of its entries carries kDoubtSqueezed.
        squeezed = squeezed || (timing->aligned[end].doubt & kDoubtSqueezed) != 0;
        ++end;
    }
    run->first = i;
    run->end = end;
    run->startMs = timing->aligned[i].startMs;
    run->squeezed = squeezed;
    *from = end;
    return true;
}
