/*
 * Accumulates an entry's spoken length and its opening text, lines joined by a space, in a fixed
 * buffer.
 */
#include "timing/entry_weights.h"

#include <string.h>

void AddSpokenLine(SpokenLength* entry, const SpokenLength* line) {
    JoinSpokenLength(entry, line);
}

void AddFirstWords(FirstWords* words, const char* utf8, size_t length) {
    size_t used = strlen(words->text);
    if (used > 0 && length > 0 && used + 1 < sizeof(words->text)) {
        words->text[used++] = ' ';
    }
    const size_t room = sizeof(words->text) - 1 - used;
    size_t take = length < room ? length : room;
    // This backs off over continuation bytes. With room 2 and "aé" (61 C3 A9), take lands on A9,
    // so only "a" is copied.
    while (take > 0 && take < length && (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80) {
        --take;
    }
    memcpy(words->text + used, utf8, take);
    words->text[used + take] = '\0';
}
