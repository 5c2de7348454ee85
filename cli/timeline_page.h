// The timeline page: one self-contained HTML file (no network, no other file) that shows a
// recording's loudness over time and the span of every subtitle entry, plays the recording
// beside it, lets the entries' times be corrected, and saves the subtitle with only its time
// lines changed. The page draws only the rows in view on a canvas, from a compact loudness
// string (one character per frame), so that ten hours of narration scroll smoothly.
#pragma once

#include <stddef.h>
#include <stdio.h>

struct TimelineEntry {
    long long startMs;
    long long endMs;
    bool doubtful;           // named by a warning
    const char* firstWords;  // UTF-8
};

struct TimelineSound {
    const void* context;
    size_t frames;
    int frameMilliseconds;
    double (*loudnessDb)(const void* context, size_t frame);
};

// What one page shows. Paths are as the program was given them (on Windows in the ANSI code
// page); the page is written beside the script.
struct TimelinePage {
    const char* pagePath;
    const char* scriptPath;     // its name is the page's title
    const char* subtitlePath;   // as just written with the entries' times; read back
    const char* recordingPath;  // the page plays it from its address relative to the page
    const TimelineSound* sound;
    const TimelineEntry* entries;
    size_t count;
};

// Writes the page. Returns false if a write failed. A subtitle that cannot be read back, is
// larger than the page carries, or whose time lines cannot be told apart from its text gives
// a page that says it cannot save.
bool WriteTimelinePage(FILE* out, const TimelinePage* page);

// Where each entry's time line ("start --> end") stands in the subtitle `bytes`, written by
// the timed writer with the entries' times: timeLineAt[i] for entry i. Every placement of
// the entries' exact headings ("N", then the time line, each at a line's start) in order is
// weighed, and false is returned unless there is exactly one: a text line that looks like a
// heading is never taken for one, and a text that spells the very heading of an entry (only
// a group of lines can) makes the places unknown rather than guessed.
bool LocateTimeLines(const unsigned char* bytes, size_t size, const TimelineEntry* entries,
                     size_t count, size_t* timeLineAt);

// The recording's address as the page at `pagePath` finds it: its name when both stand in
// the same folder, else a relative path ("../sound/talk.wav"), in UTF-8 with "/" between
// parts (not yet percent-encoded). Where no relative path leads there (another drive, a
// page folder named by ".."), its name alone. `out` holds `size` bytes.
void RecordingAddress(const char* pagePath, const char* recordingPath, char* out, size_t size);

// Writes `text` as a JavaScript string literal that is safe inside a <script> element:
// quotes, backslashes, control characters, "<" and the two JavaScript line separators are
// escaped; every other byte is kept (the text is UTF-8).
void WriteScriptString(FILE* out, const char* text);

// The loudness of a frame as one of the page's 64 levels, a character of
// "0-9A-Za-z" followed by "_" and "-": 0 at -70 dB or less, 63 at 0 dB.
char LoudnessLevel(double db);
