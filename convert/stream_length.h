// Cutting a written stream short: where a subtitle written once is written again from its
// start, whatever the first writing left beyond the new end must go.
#pragma once

#include <stdio.h>

// The stream's position, as a 64-bit offset on every platform; -1 where it has none (a pipe,
// a stream that does not seek).
long long StreamPosition(FILE* stream);

// Ends the file of `stream` at the stream's position; false if the system refuses.
bool EndStreamHere(FILE* stream);
