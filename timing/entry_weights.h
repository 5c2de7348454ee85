// What the first pass keeps of each entry for timing it to a recording: how long its text
// takes to say, added up over its lines, and its first words for the timeline.
#pragma once

#include <stddef.h>

#include "align/spoken_length.h"

const size_t kFirstWordsBytes = 64;

struct FirstWords {
    char text[kFirstWordsBytes];  // UTF-8, NUL-terminated
};

// Adds a line's spoken length to that of its entry (a group of lines). A line end between
// two lines with something to say is a place to pause, as a full stop is.
void AddSpokenLine(SpokenLength* entry, const SpokenLength* line);

// Adds a line's text (UTF-8) to the first words, after a space, up to their room, never
// cutting a character.
void AddFirstWords(FirstWords* words, const char* utf8, size_t length);
