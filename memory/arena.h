// One allocation carved into arrays of several types. The function that takes the arrays
// (ArenaTake for each, in the same order every time) runs twice on one arena: first while it
// measures, when each array comes back NULL and only the size adds up; then, after
// AllocateArena, when it carves and each array comes back in its place. The size and the
// carving are thus the same code, and every array starts on its own type's alignment.
#pragma once

#include <stddef.h>

#include <cstddef>

struct Arena {
    unsigned char* block;  // NULL while measuring
    size_t size;           // what the measuring added up, padding included
    size_t used;           // what is measured or handed out so far
    bool tooLarge;         // an array, or the whole, is more than one allocation can hold
};

// An empty arena that measures.
void BeginArena(Arena* arena);

// `count` items of `itemSize` (> 0) bytes at a multiple of `alignment` (a power of two no
// larger than malloc's): NULL while measuring, when the size is too large, or past what was
// measured.
void* ArenaTakeBytes(Arena* arena, size_t count, size_t itemSize, size_t alignment);

// Ends the measuring: allocates what it added up and lets the carving start. False when that
// is too large or memory ran out; the arena then holds nothing.
bool AllocateArena(Arena* arena);

void FreeArena(Arena* arena);

// `count` items of T; see ArenaTakeBytes.
template <typename T>
T* ArenaTake(Arena* arena, size_t count) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "malloc's blocks align no further");
    return static_cast<T*>(ArenaTakeBytes(arena, count, sizeof(T), alignof(T)));
}
