// Splitting the wide command line, and matching and ordering the names its wildcards find.
#include "platform/windows_command_line.h"

#include <windows.h>

// Only space and tab end an unquoted argument; other white space stays inside it.
static bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The colon counts so that a drive prefix such as C:*.txt leaves *.txt as the last component.
static bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/' || c == L':';
}

// Where one argument is being written, and what has been seen of its wildcards.
struct ArgumentWriter {
    // The shared output of every argument, each one ending in a NUL.
    wchar_t* text;
    int end;    // next free character of text
    int limit;  // characters usable, leaving room for the closing NUL
    int start;
    int lastSeparator;       // offsets from start; -1 when none yet
    int lastWildcard;        // outside quotes
    int lastQuotedWildcard;  // inside quotes, where * and ? are plain characters
};

// Characters past limit are dropped, so the NUL written after each argument always fits in text.
static void Put(ArgumentWriter* writer, wchar_t c, bool quoted) {
    if (writer->end >= writer->limit) {
        return;
    }
    // Offsets are counted from the argument's own start, so all three markers compare within that
    // argument only.
    const int offset = writer->end - writer->start;
    if (IsSeparator(c)) {
        writer->lastSeparator = offset;
    } else if (c == L'*' || c == L'?') {
        *(quoted ? &writer->lastQuotedWildcard : &writer->lastWildcard) = offset;
    }
    writer->text[writer->end++] = c;
}

// The program's name: quotes only group, and there is no escaping.
static const wchar_t* SplitProgramName(const wchar_t* p, ArgumentWriter* writer) {
    bool quoted = false;
    for (; *p != L'\0' && (quoted || !IsBlank(*p)); ++p) {
        if (*p == L'"') {
            quoted = !quoted;
        } else {
            // Passing quoted as true records any * or ? as quoted, so the program's name is never
            // marked for expansion.
            Put(writer, *p, true);
        }
    }
    return p;
}

static const wchar_t* SplitArgumentText(const wchar_t* p, ArgumentWriter* writer) {
    bool quoted = false;
    while (*p != L'\0' && (quoted || !IsBlank(*p))) {
        if (*p == L'\\') {
            int backslashes = 0;
            while (*p == L'\\') {
                ++backslashes;
                ++p;
            }
            const bool beforeQuote = *p == L'"';
            // Backslashes are literal unless a quote follows: then 2n of them give n, and an odd
            // one out makes the quote literal. For \\\" that is one backslash and a quote; for
            // \\\\" it is two, and the quote then toggles quoting.
            for (int i = beforeQuote ? backslashes / 2 : backslashes; i > 0; --i) {
                Put(writer, L'\\', quoted);
            }
            if (beforeQuote && backslashes % 2 == 1) {
                Put(writer, L'"', quoted);
                ++p;
            }
        } else if (*p == L'"') {
            // Inside quotes, "" gives one quote and quoting goes on.
            if (quoted && p[1] == L'"') {
                Put(writer, L'"', quoted);
                p += 2;
            } else {
                quoted = !quoted;
                ++p;
            }
        } else {
            Put(writer, *p++, quoted);
        }
    }
    return p;
}

int SplitCommandLine(const wchar_t* line, wchar_t* text, int textSize, SplitArgument* arguments,
                     int maxArguments) {
    // The limit is textSize - 1, keeping one character for the last NUL.
    ArgumentWriter writer = {text, 0, textSize - 1, 0, -1, -1, -1};
    int count = 0;
    const wchar_t* p = line;
    while (count < maxArguments && writer.end < writer.limit) {
        // The program's name is read from the very first character, with no blanks skipped before
        // it.
        if (count > 0) {
            while (IsBlank(*p)) {
                ++p;
            }
            if (*p == L'\0') {
                break;
            }
        }
        writer.start = writer.end;
        writer.lastSeparator = writer.lastWildcard = writer.lastQuotedWildcard = -1;
        p = count == 0 ? SplitProgramName(p, &writer) : SplitArgumentText(p, &writer);
        arguments[count].start = writer.start;
        // dir\*.txt has its separator at 3 and a wildcard at 4, so it expands; *\x does not
        // (wildcard 0, separator 1); "*"x* does not either, since a quoted wildcard after the last
        // separator rules out the unquoted one.
        arguments[count].expand = writer.lastWildcard > writer.lastSeparator &&
                                  !(writer.lastQuotedWildcard > writer.lastSeparator);
        text[writer.end++] = L'\0';
        ++count;
    }
    return count;
}

// C:foo gives foo, a path without a separator gives itself, and one ending in a separator gives
// the empty string.
const wchar_t* LastComponent(const wchar_t* path) {
    const wchar_t* component = path;
    for (const wchar_t* p = path; *p != L'\0'; ++p) {
        if (IsSeparator(*p)) {
            component = p + 1;
        }
    }
    return component;
}

static bool SameLetter(wchar_t a, wchar_t b) {
    // Equal units return at once; otherwise the single UTF-16 units are compared ordinally,
    // ignoring case.
    return a == b || CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// The usual backtracking match: on a mismatch after a *, that * takes one more character.
bool NameMatches(const wchar_t* pattern, const wchar_t* name) {
    // star is the last * seen, and afterStar is the name position that * currently stops before.
    const wchar_t* star = NULL;
    const wchar_t* afterStar = name;
    while (*name != L'\0') {
        if (*pattern == L'*') {
            star = pattern++;
            afterStar = name;
        } else if (*pattern != L'\0' && (*pattern == L'?' || SameLetter(*pattern, *name))) {
            ++pattern;
            ++name;
        } else if (star != NULL) {
            // The pattern goes back to just after the *, which takes one more name character. For
            // *.txt against a.b.txt, the * grows until .txt lines up with the end.
            pattern = star + 1;
            name = ++afterStar;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest.
    while (*pattern == L'*') {
        ++pattern;
    }
    return *pattern == L'\0';
}

int CompareNames(const wchar_t* a, const wchar_t* b) {
    const int folded = CompareStringOrdinal(a, -1, b, -1, TRUE);
    if (folded != CSTR_EQUAL) {
        return folded == CSTR_LESS_THAN ? -1 : 1;
    }
    // Names equal when case is ignored are then ordered by their exact units, so A.txt comes
    // before a.txt and the order is total.
    return wcscmp(a, b);
}
