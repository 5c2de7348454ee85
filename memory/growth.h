// Growing an array whose final length is not known ahead, by doubling.
#pragma once

#include <stddef.h>

// Makes the array *items, of *capacity items of itemSize bytes, hold at least `needed`: the
// capacity doubles (from `first` when it is 0) until it does, and the items move to the
// larger block. Returns false, with *items and *capacity untouched, when that is more than one
// allocation can hold or memory ran out: the caller still holds the array it had, and frees it.
bool GrowBytes(void** items, size_t* capacity, size_t needed, size_t itemSize, size_t first);

// The same for an array of T.
template <typename T>
bool GrowArray(T** items, size_t* capacity, size_t needed, size_t first) {
    if (needed <= *capacity) {
        return true;
    }
    void* block = *items;
    if (!GrowBytes(&block, capacity, needed, sizeof(T), first)) {
        return false;
    }
    *items = static_cast<T*>(block);
    return true;
}
