#include "cli/timeline_page.h"

#include <string.h>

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

// The page (cli/timeline_page.html), whose data goes where its line "/*DATA*/" stands.
#include "timeline_page_html.h"

static const char kDataMark[] = "/*DATA*/\n";

bool WriteTimelinePage(FILE* out, const char* title, const char* subtitleName,
                       const TimelineSound* sound, const TimelineEntry* entries, size_t count) {
    const char* dataAt = strstr(kTimelinePageHtml, kDataMark);
    if (dataAt == NULL) {
        return false;
    }
    fwrite(kTimelinePageHtml, 1, dataAt - kTimelinePageHtml, out);
    fputs("const DATA={title:", out);
    WriteScriptString(out, title);
    fputs(",\nsubtitle:", out);
    WriteScriptString(out, subtitleName);
    fprintf(out, ",\nframeMs:%d", sound->frameMilliseconds);
    fputs(",\nloudness:\"", out);
    for (size_t frame = 0; frame < sound->frames; ++frame) {
        fputc(LoudnessLevel(sound->loudnessDb(sound->context, frame)), out);
        if (frame % 4096 == 4095) {
            fputs("\"+\n\"", out);  // lines of a readable length
        }
    }
    fputs("\",\nentries:[\n", out);
    for (size_t i = 0; i < count; ++i) {
        fprintf(out, "[%lld,%lld,%d,", entries[i].startMs, entries[i].endMs,
                entries[i].doubtful ? 1 : 0);
        WriteScriptString(out, entries[i].firstWords);
        fputs(i + 1 < count ? "],\n" : "]\n", out);
    }
    fputs("]};\n", out);
    fputs(dataAt + strlen(kDataMark), out);
    return !ferror(out);
}
