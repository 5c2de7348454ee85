#include "cli/timeline_page.h"

#include <stdlib.h>
#include <string.h>

#include "convert/cp932_table.h"
#include "convert/entry_headings.h"
#include "convert/utf8_text.h"
#include "memory/growth.h"

const size_t kNameBytes = 1024;        // a name or an address as the page shows it, in UTF-8
const size_t kMaxPathParts = 512;      // folders in a path that a relative address is made from
const size_t kBase64LineBytes = 3072;  // source bytes per line of the page's base64 text

// The largest subtitle the page carries for saving: far beyond ten hours of entries, and
// small enough for a browser to hold twice.
const size_t kMaxCarriedSubtitleBytes = 64 * 1024 * 1024;

// Why a page cannot save, as the page's script reads it.
enum SavingState {
    kCanSave = 0,
    kSubtitleUnreadable = 1,
    kTimeLinesUnknown = 2,
    kSubtitleTooLarge = 3,
};

static const char kLevels[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";
static const double kFloorDb = -70.0;

char LoudnessLevel(double db) {
    const double scaled = (db - kFloorDb) / -kFloorDb * 63.0 + 0.5;
    const int level = scaled <= 0 ? 0 : scaled >= 63 ? 63 : static_cast<int>(scaled);
    return kLevels[level];
}

void WriteScriptString(FILE* out, const char* text) {
    fputc('"', out);
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\') {
            fprintf(out, "\\%c", *c);
        } else if (*c < 0x20 || *c == '<' || *c == 0x7F) {
            fprintf(out, "\\u%04x", *c);
        } else if (c[0] == 0xE2 && c[1] == 0x80 && (c[2] == 0xA8 || c[2] == 0xA9)) {
            fprintf(out, "\\u202%c", c[2] == 0xA8 ? '8' : '9');
            c += 2;
        } else {
            fputc(*c, out);
        }
    }
    fputc('"', out);
}

// ---- Paths as the page shows them

// The code page 932 table when `path` is no UTF-8 (Windows' ANSI names are read so here),
// else NULL: the path's bytes are then its characters' own.
static const Cp932Table* PathTable(const char* path) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(path);
    const size_t length = strlen(path);
    bool nonAscii = false;
    return ValidUtf8Length(bytes, length, &nonAscii) == length ? NULL : LoadCp932Table();
}

// The bytes of the character at `c`: in code page 932 a pair may end in "\" (0x5C), which
// is then no separator.
static size_t CharacterLength(const Cp932Table* table, const char* c) {
    if (table == NULL || c[1] == '\0') {
        return 1;
    }
    const unsigned int pair = Cp932PairIndex(reinterpret_cast<const unsigned char*>(c));
    return (table->pair[pair].form & kUnitTwoBytes) != 0 && (c[0] & 0x80) != 0 ? 2 : 1;
}

static bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Appends `length` bytes of a path in UTF-8, "\" turned to "/" (a Windows path's
// separators; a pair of code page 932 that ends in 0x5C is decoded whole).
static void AppendInUtf8(const Cp932Table* table, const char* text, size_t length, char* out,
                         size_t size) {
    size_t used = strlen(out);
    static unsigned char decoded[kNameBytes * kMaxUtf8BytesPerSourceByte + kDecodeSlackBytes];
    size_t written = length;
    if (table != NULL && length <= kNameBytes) {
        size_t firstBad;
        written = DecodeCp932(table, reinterpret_cast<const unsigned char*>(text), length, decoded,
                              &firstBad);
    } else {
        written = length < kNameBytes ? length : kNameBytes;
        memcpy(decoded, text, written);
    }
    for (size_t i = 0; i < written && used + 1 < size; ++i) {
        out[used++] = decoded[i] == '\\' ? '/' : static_cast<char>(decoded[i]);
    }
    out[used] = '\0';
}

// A path cut into its root ("", "/", "C:\", "\\server\share\" as written) and its folders.
struct PathParts {
    size_t rootLength;
    const char* part[kMaxPathParts];
    size_t partLength[kMaxPathParts];
    size_t count;  // folders, the last part (the file's name) not among them
    const char* name;
};

static bool SplitPath(const char* path, PathParts* parts) {
    const Cp932Table* table = PathTable(path);
    size_t root = 0;
    if (IsSeparator(path[0]) && IsSeparator(path[1])) {
        root = 2;  // a UNC path: its server and share count as root
        for (int separators = 0; path[root] != '\0' && separators < 2; ++root) {
            separators += IsSeparator(path[root]) ? 1 : 0;
        }
    } else if (path[0] != '\0' && path[1] == ':') {
        root = IsSeparator(path[2]) ? 3 : 2;
    } else if (IsSeparator(path[0])) {
        root = 1;
    }
    parts->rootLength = root;
    parts->count = 0;
    const char* start = path + root;
    for (const char* c = start;; c += CharacterLength(table, c)) {
        if (*c == '\0') {
            parts->name = start;
            return true;
        }
        if (!IsSeparator(*c)) {
            continue;
        }
        const size_t length = c - start;
        if (length > 0 && !(length == 1 && start[0] == '.')) {
            if (parts->count == kMaxPathParts) {
                return false;
            }
            parts->part[parts->count] = start;
            parts->partLength[parts->count] = length;
            parts->count += 1;
        }
        start = c + 1;
    }
}

static bool SamePart(const PathParts* a, size_t i, const PathParts* b, size_t j) {
    return a->partLength[i] == b->partLength[j] &&
           memcmp(a->part[i], b->part[j], a->partLength[i]) == 0;
}

// The name alone, in UTF-8.
static void NameInUtf8(const char* path, char* out, size_t size) {
    static PathParts parts;
    out[0] = '\0';
    const char* name = SplitPath(path, &parts) ? parts.name : path;
    AppendInUtf8(PathTable(path), name, strlen(name), out, size);
}

void RecordingAddress(const char* pagePath, const char* recordingPath, char* out, size_t size) {
    static PathParts page;
    static PathParts recording;
    out[0] = '\0';
    if (size == 0) {
        return;
    }
    const bool split = SplitPath(pagePath, &page) && SplitPath(recordingPath, &recording);
    size_t common = 0;
    bool related = split && page.rootLength == recording.rootLength;
    for (size_t i = 0; related && i < page.rootLength; ++i) {
        related = pagePath[i] == recordingPath[i] ||
                  (IsSeparator(pagePath[i]) && IsSeparator(recordingPath[i]));
    }
    while (related && common < page.count && common < recording.count &&
           SamePart(&page, common, &recording, common)) {
        ++common;
    }
    for (size_t i = common; related && i < page.count; ++i) {
        related = !(page.partLength[i] == 2 && memcmp(page.part[i], "..", 2) == 0);
    }
    const Cp932Table* table = PathTable(recordingPath);
    if (related) {
        for (size_t i = common; i < page.count; ++i) {
            AppendInUtf8(NULL, "../", 3, out, size);
        }
        for (size_t i = common; i < recording.count; ++i) {
            AppendInUtf8(table, recording.part[i], recording.partLength[i], out, size);
            AppendInUtf8(NULL, "/", 1, out, size);
        }
    }
    const char* name = split ? recording.name : recordingPath;
    AppendInUtf8(table, name, strlen(name), out, size);
}

// ---- Where the time lines stand in the written subtitle

// The entries' times as the writer's headings show them (no entry starts before the one
// before it ends, none ends before it starts, none before 0).
static void WrittenTimes(const TimelineEntry* entries, size_t count, EntryTimes* times) {
    long long lastEnd = 0;
    for (size_t i = 0; i < count; ++i) {
        times[i].startMs = entries[i].startMs > lastEnd ? entries[i].startMs : lastEnd;
        times[i].endMs = entries[i].endMs > times[i].startMs ? entries[i].endMs : times[i].startMs;
        lastEnd = times[i].endMs;
    }
}

// Entry `index`'s heading, "N\r\nstart --> end\r\n", as the timed writer writes it.
static size_t HeadingOf(const EntryTimes* times, size_t index, char* out) {
    return FormatTimedHeading(static_cast<long long>(index) + 1, &times[index], out);
}

// The entry whose number line "N\r\n" starts at `at`, or `count` when none does.
static size_t NumberLineAt(const unsigned char* bytes, size_t size, size_t at, size_t count) {
    if (at >= size || bytes[at] < '1' || bytes[at] > '9') {
        return count;
    }
    unsigned long long number = 0;
    size_t i = at;
    for (; i < size && bytes[i] >= '0' && bytes[i] <= '9' && i - at < 19; ++i) {
        number = number * 10 + (bytes[i] - '0');
    }
    if (size - i < 2 || bytes[i] != '\r' || bytes[i + 1] != '\n' || number > count) {
        return count;
    }
    return static_cast<size_t>(number - 1);
}

// Headings found in the text: each where an entry's exact heading stands at a line's start,
// grouped by entry, in the order of their places.
struct HeadingPlaces {
    size_t* firstOf;  // per entry, and one more: where its places begin in `at`
    size_t* at;
    unsigned char* ways;  // how many placements of the entries before lead here (0, 1, 2+)
};

static bool FindHeadingPlaces(const unsigned char* bytes, size_t size, const EntryTimes* times,
                              size_t count, HeadingPlaces* places) {
    char heading[kEntryHeadingMaxBytes];
    places->firstOf = static_cast<size_t*>(calloc(count + 1, sizeof(size_t)));
    if (places->firstOf == NULL) {
        return false;
    }
    // Counted first, then placed, each scan of the text the same.
    for (int pass = 0; pass < 2; ++pass) {
        size_t* placed = places->firstOf;
        size_t at = 0;
        while (at < size) {
            const size_t entry = NumberLineAt(bytes, size, at, count);
            if (entry < count) {
                const size_t length = HeadingOf(times, entry, heading);
                if (size - at >= length && memcmp(bytes + at, heading, length) == 0) {
                    if (pass == 0) {
                        places->firstOf[entry + 1] += 1;
                    } else {
                        places->at[placed[entry]++] = at;
                    }
                }
            }
            const void* lineEnd = memchr(bytes + at, '\n', size - at);
            if (lineEnd == NULL) {
                break;
            }
            at = static_cast<const unsigned char*>(lineEnd) - bytes + 1;
        }
        if (pass == 0) {
            for (size_t i = 0; i < count; ++i) {
                places->firstOf[i + 1] += places->firstOf[i];
            }
            places->at =
                static_cast<size_t*>(malloc((places->firstOf[count] + 1) * sizeof(size_t)));
            places->ways = static_cast<unsigned char*>(malloc(places->firstOf[count] + 1));
            if (places->at == NULL || places->ways == NULL) {
                return false;
            }
        }
    }
    // The second pass moved each entry's start to the next one's: back to its own.
    for (size_t i = count; i > 0; --i) {
        places->firstOf[i] = places->firstOf[i - 1];
    }
    places->firstOf[0] = 0;
    return true;
}

// Counts, for every place of every entry, the placements of the entries before it that
// lead there: the first heading opens the file, and each entry's text (its lines and the
// line end that closes it) takes at least two bytes.
static void CountPlacements(const EntryTimes* times, size_t count, HeadingPlaces* places) {
    char heading[kEntryHeadingMaxBytes];
    for (size_t entry = 0; entry < count; ++entry) {
        const size_t first = places->firstOf[entry];
        const size_t end = places->firstOf[entry + 1];
        if (entry == 0) {
            for (size_t i = first; i < end; ++i) {
                places->ways[i] = places->at[i] == 0 ? 1 : 0;
            }
            continue;
        }
        const size_t before = places->firstOf[entry - 1];
        const size_t reach = HeadingOf(times, entry - 1, heading) + 2;
        size_t leading = before;
        unsigned ways = 0;
        for (size_t i = first; i < end; ++i) {
            for (; leading < first && places->at[leading] + reach <= places->at[i]; ++leading) {
                ways += places->ways[leading];
            }
            places->ways[i] = static_cast<unsigned char>(ways > 2 ? 2 : ways);
        }
    }
}

bool LocateTimeLines(const unsigned char* bytes, size_t size, const TimelineEntry* entries,
                     size_t count, size_t* timeLineAt) {
    if (count == 0) {
        return false;
    }
    EntryTimes* times = static_cast<EntryTimes*>(malloc(count * sizeof(EntryTimes)));
    HeadingPlaces places = {NULL, NULL, NULL};
    bool located = false;
    if (times != NULL) {
        WrittenTimes(entries, count, times);
        if (FindHeadingPlaces(bytes, size, times, count, &places)) {
            CountPlacements(times, count, &places);
            unsigned total = 0;
            size_t chosen = 0;
            for (size_t i = places.firstOf[count - 1]; i < places.firstOf[count]; ++i) {
                total += places.ways[i];
                chosen = places.ways[i] != 0 ? i : chosen;
            }
            located = total == 1;
            // The one placement, from the last entry back: the one place of each entry that
            // has a placement and leaves room for the entry's text before the next.
            char heading[kEntryHeadingMaxBytes];
            for (size_t entry = count; located && entry-- > 0;) {
                const size_t at = places.at[chosen];
                const size_t length = HeadingOf(times, entry, heading);
                const char* lineEnd = static_cast<const char*>(memchr(heading, '\n', length));
                timeLineAt[entry] = at + (lineEnd + 1 - heading);
                if (entry > 0) {
                    const size_t reach = HeadingOf(times, entry - 1, heading) + 2;
                    for (size_t i = places.firstOf[entry - 1]; i < places.firstOf[entry]; ++i) {
                        if (places.ways[i] != 0 && places.at[i] + reach <= at) {
                            chosen = i;
                        }
                    }
                }
            }
        }
    }
    free(places.firstOf);
    free(places.at);
    free(places.ways);
    free(times);
    return located;
}

// ---- The page

// The whole subtitle file, or NULL (with *state saying why).
static unsigned char* ReadSubtitle(const char* path, size_t* size, int* state) {
    FILE* in = fopen(path, "rb");
    *size = 0;
    *state = kSubtitleUnreadable;
    if (in == NULL) {
        return NULL;
    }
    unsigned char* bytes = NULL;
    size_t capacity = 0;
    for (;;) {
        if (*size == capacity) {
            if (capacity == kMaxCarriedSubtitleBytes) {
                *state = kSubtitleTooLarge;
                break;
            }
            if (!GrowArray(&bytes, &capacity, capacity + 1, 64 * 1024)) {
                break;
            }
        }
        const size_t read = fread(bytes + *size, 1, capacity - *size, in);
        *size += read;
        if (read == 0) {
            if (!ferror(in)) {
                *state = kCanSave;
            }
            break;
        }
    }
    fclose(in);
    if (*state != kCanSave) {
        free(bytes);
        return NULL;
    }
    return bytes;
}

static void WriteBase64(FILE* out, const unsigned char* bytes, size_t size) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    fputc('"', out);
    for (size_t i = 0; i < size; i += 3) {
        if (i > 0 && i % kBase64LineBytes == 0) {
            fputs("\"+\n\"", out);  // lines of a readable length
        }
        const unsigned long group = (static_cast<unsigned long>(bytes[i]) << 16) |
                                    (i + 1 < size ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < size ? bytes[i + 2] : 0);
        fputc(kDigits[group >> 18], out);
        fputc(kDigits[(group >> 12) & 63], out);
        fputc(i + 1 < size ? kDigits[(group >> 6) & 63] : '=', out);
        fputc(i + 2 < size ? kDigits[group & 63] : '=', out);
    }
    fputc('"', out);
}

// The page (cli/timeline_page.html), whose data goes where its line "/*DATA*/" stands.
#include "timeline_page_html.h"

static const char kDataMark[] = "/*DATA*/\n";

static void WriteNamedString(FILE* out, const char* name, const char* text) {
    fprintf(out, "%s:", name);
    WriteScriptString(out, text);
    fputs(",\n", out);
}

static void WriteLoudness(FILE* out, const TimelineSound* sound) {
    fprintf(out, "frameMs:%d,\nloudness:\"", sound->frameMilliseconds);
    for (size_t frame = 0; frame < sound->frames; ++frame) {
        fputc(LoudnessLevel(sound->loudnessDb(sound->context, frame)), out);
        if (frame % 4096 == 4095) {
            fputs("\"+\n\"", out);  // lines of a readable length
        }
    }
    fputs("\",\n", out);
}

bool WriteTimelinePage(FILE* out, const TimelinePage* page) {
    const char* dataAt = strstr(kTimelinePageHtml, kDataMark);
    EntryTimes* times = static_cast<EntryTimes*>(malloc((page->count + 1) * sizeof(EntryTimes)));
    size_t* timeLineAt = static_cast<size_t*>(malloc((page->count + 1) * sizeof(size_t)));
    if (dataAt == NULL || times == NULL || timeLineAt == NULL) {
        free(times);
        free(timeLineAt);
        return false;
    }
    WrittenTimes(page->entries, page->count, times);
    size_t size = 0;
    int saving = kSubtitleUnreadable;
    unsigned char* subtitle = ReadSubtitle(page->subtitlePath, &size, &saving);
    if (subtitle != NULL &&
        !LocateTimeLines(subtitle, size, page->entries, page->count, timeLineAt)) {
        saving = kTimeLinesUnknown;
    }

    fwrite(kTimelinePageHtml, 1, dataAt - kTimelinePageHtml, out);
    static char text[kNameBytes];
    fputs("const DATA={", out);
    NameInUtf8(page->scriptPath, text, sizeof(text));
    WriteNamedString(out, "title", text);
    NameInUtf8(page->subtitlePath, text, sizeof(text));
    WriteNamedString(out, "subtitle", text);
    RecordingAddress(page->pagePath, page->recordingPath, text, sizeof(text));
    WriteNamedString(out, "recording", text);
    WriteLoudness(out, page->sound);
    fprintf(out, "saving:%d,\nsrt:", saving);
    WriteBase64(out, subtitle, saving == kCanSave ? size : 0);
    // Per entry: its times as written, whether a warning named it, its first words, and
    // where its time line stands in the subtitle's bytes (-1 where the page cannot save).
    fputs(",\nentries:[\n", out);
    for (size_t i = 0; i < page->count; ++i) {
        fprintf(out, "[%lld,%lld,%d,", times[i].startMs, times[i].endMs,
                page->entries[i].doubtful ? 1 : 0);
        WriteScriptString(out, page->entries[i].firstWords);
        if (saving == kCanSave) {
            fprintf(out, ",%llu", static_cast<unsigned long long>(timeLineAt[i]));
        } else {
            fputs(",-1", out);
        }
        fputs(i + 1 < page->count ? "],\n" : "]\n", out);
    }
    fputs("]};\n", out);
    fputs(dataAt + strlen(kDataMark), out);
    free(subtitle);
    free(times);
    free(timeLineAt);
    return !ferror(out);
}
