// Growing an array by doubling; see growth.h.
#include "memory/growth.h"

#include <stdint.h>
#include <stdlib.h>

bool GrowBytes(void** items, size_t* capacity, size_t needed, size_t itemSize, size_t first) {
    if (needed <= *capacity) {
        return true;
    }
    // No allocation can be larger (malloc refuses more: pointers could not be subtracted).
    const size_t most = PTRDIFF_MAX / itemSize;
    if (needed > most) {
        return false;
    }
    size_t grown = *capacity > 0 ? *capacity : (first > 0 ? first : 1);
    while (grown < needed) {
        grown = grown > most / 2 ? needed : grown * 2;
    }
    if (grown > most) {
        grown = needed;  // a `first` too large for the items
    }
    void* block = realloc(*items, grown * itemSize);
    if (block == NULL) {
        return false;
    }
    *items = block;
    *capacity = grown;
    return true;
}
