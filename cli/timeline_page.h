// The timeline page: one self-contained HTML file (no network, no other file) that shows a
// recording's loudness over time and the span of every subtitle entry, with its number and
// first words; entries a warning named are marked and listed at the top. The page draws only
// the rows in view on a canvas, from a compact loudness string (one character per frame), so
// that an hour of narration scrolls smoothly.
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

// Writes the page; `title` and `subtitleName` are shown as the page's heading (UTF-8).
// Returns false if a write failed.
bool WriteTimelinePage(FILE* out, const char* title, const char* subtitleName,
                       const TimelineSound* sound, const TimelineEntry* entries, size_t count);

// Writes `text` as a JavaScript string literal that is safe inside a <script> element:
// quotes, backslashes, control characters, "<" and the two JavaScript line separators are
// escaped; every other byte is kept (the text is UTF-8).
void WriteScriptString(FILE* out, const char* text);

// The loudness of a frame as one of the page's 64 levels, a character of
// "0-9A-Za-z" followed by "_" and "-": 0 at -70 dB or less, 63 at 0 dB.
char LoudnessLevel(double db);
