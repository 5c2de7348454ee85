/*
 * Converts a script into a subtitle timed to a spoken recording, riding on ConvertFileTimed's two
 * passes over the source. On the first pass the sink callbacks BeginEntry and AddLine gather each
 * entry's spoken length (and its first words when a timeline is asked for) into arrays that grow
 * as needed. Between the passes FindTiming decodes the recording into sound frames and aligns the
 * entries to them, and on the second pass TimesOf hands out each entry's aligned times. All of
 * this shares one static RecordingTiming, reset by each ConvertToRecording call, so only one
 * conversion can run at a time.
 */
#include "cli/recording_timing.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "align/aligner.h"
#include "align/sound_frames.h"
#include "align/spoken_length.h"
#include "cli/entry_weights.h"
#include "cli/timeline_page.h"
#include "cli/warnings.h"
#include "convert/timed_conversion.h"
#include "decode/recording.h"

enum {
    kWarningLines = 10,  // runs of doubtful entries named one by one; the rest are counted
    kTimelinePathBytes = 4096,
};

// Prefix of every line this file writes to stderr with fprintf.
static const char kProgram[] = "torvane-convert";

// Everything one conversion gathers: per entry its spoken length (and first words for the
// timeline), the recording's frames, and the aligned times.
struct RecordingTiming {
    const RecordingRequest* request;
    // One per entry, `count` of them in use out of `capacity`; index i is entry i+1 of the script.
    SpokenLength* lengths;
    FirstWords* words;  // with the timeline only
    size_t count;
    size_t capacity;
    // Sticky: once a growth fails, later entries and lines are dropped and FindTiming reports it.
    bool outOfMemory;
    SoundFrames frames;
    // Set once BeginSoundFrames has run, so FreeSoundFrames is called only on frames that were
    // begun.
    bool framesBegun;
    // `count` entries, allocated in FindTiming; the second pass and the warnings read it.
    AlignedEntry* aligned;
    EntryTextSink sink;
    EntryTiming timing;
};

// Doubles the capacity, starting at 1024 (0, 1024, 2048 and so on), growing the words array with
// the lengths when a timeline is wanted. If the second realloc fails, `lengths` is already larger
// but `capacity` stays, so both arrays still hold every entry counted.
static bool Grow(RecordingTiming* timing) {
    const size_t capacity = timing->capacity == 0 ? 1024 : timing->capacity * 2;
    void* lengths = realloc(timing->lengths, capacity * sizeof(timing->lengths[0]));
    if (lengths == NULL) {
        return false;
    }
    timing->lengths = static_cast<SpokenLength*>(lengths);
    if (timing->request->timeline) {
        void* words = realloc(timing->words, capacity * sizeof(timing->words[0]));
        if (words == NULL) {
            return false;
        }
        timing->words = static_cast<FirstWords*>(words);
    }
    timing->capacity = capacity;
    return true;
}

// Starts a zeroed entry; an entry that gets no lines keeps zero morae and empty first words.
static void BeginEntry(void* context) {
    RecordingTiming* timing = static_cast<RecordingTiming*>(context);
    if (timing->outOfMemory || (timing->count == timing->capacity && !Grow(timing))) {
        timing->outOfMemory = true;
        return;
    }
    memset(&timing->lengths[timing->count], 0, sizeof(SpokenLength));
    if (timing->words != NULL) {
        timing->words[timing->count].text[0] = '\0';
    }
    timing->count += 1;
}

// Adds a line to the entry begun last; a line before any entry (count 0) is ignored.
static void AddLine(void* context, const char* utf8, size_t length) {
    RecordingTiming* timing = static_cast<RecordingTiming*>(context);
    if (timing->outOfMemory || timing->count == 0) {
        return;
    }
    const SpokenLength line = MeasureSpokenLength(utf8, length);
    AddSpokenLine(&timing->lengths[timing->count - 1], &line);
    if (timing->words != NULL) {
        AddFirstWords(&timing->words[timing->count - 1], utf8, length);
    }
}

// With no entries at all, every index gets {0, 0}. For example, with count 3, index 5 gets start
// and end both equal to aligned[2].endMs.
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

// Only kRecordingNotOpened uses `reason`; a decoded recording prints nothing.
static void ReportRecording(const char* recordingPath, RecordingOutcome outcome, int reason) {
    switch (outcome) {
        case kRecordingNotOpened:
            fprintf(stderr, "%s: %s: cannot open: %s\n", kProgram, recordingPath, strerror(reason));
            break;
        case kRecordingNotSound:
            fprintf(stderr, "%s: %s: not a recording this system can decode, or a damaged one\n",
                    kProgram, recordingPath);
            break;
        case kRecordingHasNoSound:
            fprintf(stderr, "%s: %s: the video holds no sound\n", kProgram, recordingPath);
            break;
        case kRecordingDecoderMissing:
            fprintf(stderr,
                    "%s: %s: cannot read recordings: this system's decoders for sound "
                    "and video cannot be loaded\n",
                    kProgram, recordingPath);
            break;
        case kRecordingStopped:
            fprintf(stderr, "%s: %s: out of memory while reading the recording\n", kProgram,
                    recordingPath);
            break;
        case kRecordingDecoded: break;
    }
}

// Between the passes: the recording's frames and the entries aligned to them.
static const EntryTiming* FindTiming(void* context) {
    RecordingTiming* timing = static_cast<RecordingTiming*>(context);
    const RecordingRequest* request = timing->request;
    if (timing->outOfMemory) {
        fprintf(stderr, "%s: %s: out of memory\n", kProgram, request->scriptPath);
        return NULL;
    }
    // A total of zero morae means nothing to speak, refused before the recording is decoded at
    // all.
    double morae = 0;
    for (size_t i = 0; i < timing->count; ++i) {
        morae += timing->lengths[i].morae;
    }
    if (morae <= 0) {
        fprintf(stderr, "%s: %s: the script has no text to time to %s\n", kProgram,
                request->scriptPath, request->recordingPath);
        return NULL;
    }
    BeginSoundFrames(&timing->frames);
    // Set before decoding, so the frames are freed by ConvertToRecording even when decoding fails.
    timing->framesBegun = true;
    // Cleared so that the errno reported for a failed open comes from the decode.
    errno = 0;
    const RecordingOutcome decoded =
        DecodeRecording(request->recordingPath, AddSoundBlock, &timing->frames);
    if (decoded != kRecordingDecoded) {
        ReportRecording(request->recordingPath, decoded, errno);
        return NULL;
    }
    EndSoundFrames(&timing->frames);
    // `count` is at least 1 here, since a positive total of morae needs an entry.
    timing->aligned = static_cast<AlignedEntry*>(malloc(timing->count * sizeof(AlignedEntry)));
    // The frames' own out-of-memory flag is only looked at once EndSoundFrames has run.
    if (timing->frames.outOfMemory || timing->aligned == NULL) {
        fprintf(stderr, "%s: %s: out of memory\n", kProgram, request->recordingPath);
        return NULL;
    }
    // Only kAligned yields timings; every other outcome prints its reason before returning NULL.
    switch (AlignEntries(&timing->frames, timing->lengths, timing->count, timing->aligned)) {
        case kAligned: return &timing->timing;
        case kAlignNoSpeech:
            fprintf(stderr, "%s: %s: no speech found in the recording\n", kProgram,
                    request->recordingPath);
            return NULL;
        case kAlignNoEntries:
            fprintf(stderr, "%s: %s: the script has no text to time to %s\n", kProgram,
                    request->scriptPath, request->recordingPath);
            return NULL;
        case kAlignOutOfMemory:
            fprintf(stderr, "%s: %s: out of memory\n", kProgram, request->recordingPath);
            return NULL;
    }
    return NULL;
}

// One warning per run of entries placed without confidence, up to kWarningLines of them.
static void WarnOfDoubts(const RecordingTiming* timing) {
    const char* path = timing->request->scriptPath;
    size_t lines = 0;
    size_t unnamed = 0;
    for (size_t i = 0; i < timing->count;) {
        if (timing->aligned[i].doubt == kDoubtNone) {
            ++i;
            continue;
        }
        size_t end = i;
        bool squeezed = false;
        while (end < timing->count && timing->aligned[end].doubt != kDoubtNone) {
            squeezed = squeezed || (timing->aligned[end].doubt & kDoubtSqueezed) != 0;
            ++end;
        }
        if (lines == kWarningLines) {
            unnamed += end - i;
        } else {
            const long long seconds = timing->aligned[i].startMs / 1000;
            char around[32];
            snprintf(around, sizeof(around), "%02lld:%02lld:%02lld", seconds / 3600,
                     seconds / 60 % 60, seconds % 60);
            const char* why = squeezed ? "the speech leaves too little room"
                                       : "placed without "
                                         "confidence";
            if (end - i == 1) {
                PrintWarning(path, "entry %lu around %s: check it (%s)",
                             static_cast<unsigned long>(i + 1), around, why);
            } else {
                PrintWarning(path, "entries %lu-%lu around %s: check them (%s)",
                             static_cast<unsigned long>(i + 1), static_cast<unsigned long>(end),
                             around, why);
            }
            ++lines;
        }
        i = end;
    }
    if (unnamed > 0) {
        PrintWarning(path, "%lu more entries to check; --timeline shows them all",
                     static_cast<unsigned long>(unnamed));
    }
}

// Drops the path's last four characters and appends the suffix; the size check counts the
// terminating NUL that sizeof includes. "talk.txt" (8 characters) becomes "talk.timeline.html",
// needing 4 + 15 = 19 bytes; a path shorter than four characters is refused.
bool DeriveTimelinePath(const char* scriptPath, char* timelinePath, size_t size) {
    static const char kSuffix[] = ".timeline.html";
    const size_t length = strlen(scriptPath);
    if (length < 4 || length - 4 + sizeof(kSuffix) > size) {
        return false;
    }
    memcpy(timelinePath, scriptPath, length - 4);
    memcpy(timelinePath + length - 4, kSuffix, sizeof(kSuffix));
    return true;
}

// Adapts FrameLoudnessDb to the callback shape TimelineSound wants.
static double LoudnessOf(const void* context, size_t frame) {
    return FrameLoudnessDb(static_cast<const SoundFrames*>(context), frame);
}

static bool WriteTimeline(const RecordingTiming* timing) {
    const RecordingRequest* request = timing->request;
    // Static, so the page's path is not held on the stack; it is rewritten on each call.
    static char path[kTimelinePathBytes];
    if (!DeriveTimelinePath(request->scriptPath, path, sizeof(path))) {
        fprintf(stderr, "%s: %s: path too long for the timeline\n", kProgram, request->scriptPath);
        return false;
    }
    TimelineEntry* entries =
        static_cast<TimelineEntry*>(malloc((timing->count + 1) * sizeof(TimelineEntry)));
    // The file is only opened once the entry array exists.
    FILE* out = entries != NULL ? fopen(path, "wb") : NULL;
    if (out == NULL) {
        fprintf(stderr, "%s: %s: cannot create %s: %s\n", kProgram, request->scriptPath, path,
                strerror(errno));
        free(entries);
        return false;
    }
    // `words` is present here because request->timeline made Grow allocate it alongside `lengths`.
    for (size_t i = 0; i < timing->count; ++i) {
        entries[i].startMs = timing->aligned[i].startMs;
        entries[i].endMs = timing->aligned[i].endMs;
        entries[i].doubtful = timing->aligned[i].doubt != kDoubtNone;
        entries[i].firstWords = timing->words[i].text;
    }
    const TimelineSound sound = {&timing->frames, timing->frames.count, kFrameMilliseconds,
                                 LoudnessOf};
    const TimelinePage page = {
        path,    request->scriptPath, request->subtitlePath, request->recordingPath, &sound,
        entries, timing->count};
    bool written = WriteTimelinePage(out, &page);
    // The file is always closed, and a failed close also marks the page incomplete.
    written = fclose(out) == 0 && written;
    free(entries);
    if (!written) {
        fprintf(stderr, "%s: %s: writing %s failed; it is incomplete\n", kProgram,
                request->scriptPath, path);
    }
    return written;
}

ConvertOutcome ConvertToRecording(const RecordingRequest* request, Utf8Conversion* conversion,
                                  bool* timelineFailed) {
    // Both statics are rebuilt on each call; the callbacks reach them only through the contexts
    // set here.
    static RecordingTiming timing;
    memset(&timing, 0, sizeof(timing));
    timing.request = request;
    timing.sink.context = &timing;
    timing.sink.beginEntry = BeginEntry;
    timing.sink.addLine = AddLine;
    timing.timing.context = &timing;
    timing.timing.timesOf = TimesOf;

    static TimedConversion timed;
    timed.utf8 = request->utf8;
    timed.conversion.from = request->from;
    timed.texts = &timing.sink;
    timed.findTiming = FindTiming;
    timed.context = &timing;
    // Runs both passes: the sink is fed on the first, FindTiming is called between them and
    // TimesOf on the second.
    const ConvertOutcome outcome =
        ConvertFileTimed(request->scriptPath, request->subtitlePath, &timed);
    *conversion = timed.conversion;
    *timelineFailed = false;
    // Warnings and the timeline need `aligned`, which a converted outcome guarantees FindTiming
    // produced.
    if (outcome == kConverted) {
        WarnOfDoubts(&timing);
        if (request->timeline) {
            *timelineFailed = !WriteTimeline(&timing);
        }
    }
    // Cleanup runs whatever the outcome; any array never allocated is still NULL from the memset,
    // which free accepts.
    if (timing.framesBegun) {
        FreeSoundFrames(&timing.frames);
    }
    free(timing.aligned);
    free(timing.lengths);
    free(timing.words);
    return outcome;
}
