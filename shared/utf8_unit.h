// The one UTF-8 decoder: what one unit of UTF-8 text is. A unit is a well-formed sequence, or
// the maximal ill-formed subpart of one, which a decoder writes as one U+FFFD. Used wherever
// text is validated, repaired, cut between characters, counted or weighed.
#pragma once

#include <stddef.h>

// The code point of a unit that is no character.
const unsigned long kIllFormedUnit = 0xFFFFFFFFUL;

// The unit that begins at `bytes` (`length` of them, at least 1): returns how many bytes of it
// are there and well-formed so far (at least 1): the whole sequence, or the maximal
// ill-formed subpart. *codePoint is its character, or kIllFormedUnit when it is not whole;
// *needed is the length of the whole sequence its first byte begins, or 0 when it can begin
// none (so that a sequence cut short by the end of `length` can be told from a bad one).
size_t DecodeUtf8Unit(const unsigned char* bytes, size_t length, unsigned long* codePoint,
                      size_t* needed);
