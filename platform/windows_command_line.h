// Reading the wide Windows command line the way the C runtime documents it, and the
// wildcards the program expands itself because no Windows shell does.
#pragma once

#include <wchar.h>

struct SplitArgument {
    int start;    // offset of its first character in the split text
    bool expand;  // its last component holds * or ?, none of them inside double quotes
};

// Splits a command line into arguments, each written to text followed by a NUL: the first
// (the program) ends at unquoted white space and takes quotes as quotes only; the others
// follow the backslash and double-quote rules of the C runtime, "" inside quotes being one
// quote. Returns the number of arguments, at most maxArguments; text holds at least the
// line's length plus one characters.
int SplitCommandLine(const wchar_t* line, wchar_t* text, int textSize, SplitArgument* arguments,
                     int maxArguments);

// Where the last component of a path begins: after its last \, / or :.
const wchar_t* LastComponent(const wchar_t* path);

// True when name matches the pattern, ignoring letter case as Windows file names do:
// * stands for any run of characters, ? for exactly one.
bool NameMatches(const wchar_t* pattern, const wchar_t* name);

// The order matches are converted in: ordinal comparison ignoring case (as NTFS lists a
// folder), then ordinal comparison for names that differ only in case. Negative, 0 or
// positive, like wcscmp.
int CompareNames(const wchar_t* a, const wchar_t* b);
