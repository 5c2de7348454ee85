// Stand-in: the declarations of align/spoken_length.h that torvane-convert calls.
#pragma once

#include <stddef.h>

struct SpokenLength {
    double morae;
    int innerPauses;
    double moraeBeforeFirstPause;
    double moraeAfterLastPause;
};

SpokenLength MeasureSpokenLength(const char* utf8, size_t length);
