// One allocation carved by type; see arena.h.
#include "memory/arena.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// No allocation can be larger (malloc refuses more: pointers could not be subtracted).
static const size_t kMostBytes = PTRDIFF_MAX;

void BeginArena(Arena* arena) {
    memset(arena, 0, sizeof *arena);
}

void* ArenaTakeBytes(Arena* arena, size_t count, size_t itemSize, size_t alignment) {
    if (arena->tooLarge) {
        return NULL;
    }
    const size_t start = (arena->used + alignment - 1) & ~(alignment - 1);
    if (start < arena->used || start > kMostBytes || count > (kMostBytes - start) / itemSize) {
        arena->tooLarge = true;
        return NULL;
    }
    const size_t end = start + count * itemSize;
    if (arena->block == NULL) {
        arena->used = end;
        arena->size = end;
        return NULL;
    }
    if (end > arena->size) {
        return NULL;
    }
    arena->used = end;
    return arena->block + start;
}

bool AllocateArena(Arena* arena) {
    if (arena->tooLarge || arena->block != NULL) {
        return false;
    }
    // malloc(0) may give NULL: an arena of empty arrays still gets a block to point into.
    arena->block = static_cast<unsigned char*>(malloc(arena->size > 0 ? arena->size : 1));
    arena->used = 0;
    return arena->block != NULL;
}

void FreeArena(Arena* arena) {
    free(arena->block);
    memset(arena, 0, sizeof *arena);
}
