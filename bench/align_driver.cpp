// Times a script to a recording with the alignment alone, for the accuracy benchmark:
//   align_driver RECORDING.wav SCRIPT.txt OUT.srt
// The recording is a WAV file (16/24/32-bit or float, any rate and channels), or `-` for raw
// 16-bit mono at 16 kHz on standard input (as `ffmpeg -i X -f s16le -ac 1 -ar 16000 -` gives).
// The script is UTF-8, one entry per line. Writes the SRT, and OUT.srt.doubt with the numbers
// of the entries in doubt; prints the time taken by each stage and the peak memory.
// ALIGN_REPEAT=N feeds the recording, and takes the script, N times over (a long recording
// for the memory figures without a file of that size).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <string>
#include <vector>

#include "align/aligner.h"

namespace {

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

unsigned Le(const unsigned char* p, int n) {
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// Feeds the analyzer from the file in blocks; returns the seconds spent in the analyzer.
bool ReadSound(const char* path, SoundFrames* frames, double* analysing) {
    FILE* f = strcmp(path, "-") == 0 ? stdin : fopen(path, "rb");
    if (!f) {
        return false;
    }
    SoundFormat format = {16000, 1, kSampleInt16};
    if (f != stdin) {
        unsigned char head[12];
        if (fread(head, 1, 12, f) != 12 || memcmp(head, "RIFF", 4) || memcmp(head + 8, "WAVE", 4)) {
            return false;
        }
        bool haveFormat = false;
        for (;;) {
            unsigned char chunk[8];
            if (fread(chunk, 1, 8, f) != 8) {
                return false;
            }
            unsigned size = Le(chunk + 4, 4);
            if (memcmp(chunk, "fmt ", 4) == 0) {
                std::vector<unsigned char> fmt(size + (size & 1));
                if (fread(fmt.data(), 1, fmt.size(), f) != fmt.size()) {
                    return false;
                }
                unsigned tag = Le(&fmt[0], 2), bits = Le(&fmt[14], 2);
                if (tag == 0xFFFE) {
                    tag = Le(&fmt[24], 2);
                }
                format.channels = (int)Le(&fmt[2], 2);
                format.sampleRate = (int)Le(&fmt[4], 4);
                if (tag == 3) {
                    format.sampleFormat = bits == 64 ? kSampleFloat64 : kSampleFloat32;
                } else {
                    format.sampleFormat =
                        bits == 24 ? kSampleInt24 : (bits == 32 ? kSampleInt32 : kSampleInt16);
                }
                haveFormat = true;
            } else if (memcmp(chunk, "data", 4) == 0 && haveFormat) {
                break;
            } else {
                fseek(f, size + (size & 1), SEEK_CUR);
            }
        }
    }
    static const int kBytes[] = {2, 3, 4, 4, 8};
    size_t frameBytes = (size_t)kBytes[format.sampleFormat] * format.channels;
    std::vector<unsigned char> block(frameBytes * 4096);
    *analysing = 0;
    const char* repeatText = getenv("ALIGN_REPEAT");
    int repeat = repeatText ? atoi(repeatText) : 1;
    long dataStart = f != stdin ? ftell(f) : 0;
    for (;;) {
        size_t got = fread(block.data(), frameBytes, 4096, f);
        if (got == 0 && f != stdin && --repeat > 0) {
            fseek(f, dataStart, SEEK_SET);
            continue;
        }
        if (got == 0) {
            break;
        }
        double t = Now();
        AddSoundBlock(frames, &format, block.data(), got);
        *analysing += Now() - t;
    }
    double t = Now();
    EndSoundFrames(frames);
    *analysing += Now() - t;
    if (f != stdin) {
        fclose(f);
    }
    return true;
}

void WriteTime(FILE* out, long long ms) {
    fprintf(out, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
            ms % 1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: align_driver RECORDING.wav|- SCRIPT.txt OUT.srt\n");
        return 2;
    }
    FILE* script = fopen(argv[2], "rb");
    if (!script) {
        perror(argv[2]);
        return 1;
    }
    std::vector<std::string> lines;
    char buffer[65536];
    while (fgets(buffer, sizeof buffer, script)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    fclose(script);
    const char* repeatText = getenv("ALIGN_REPEAT");
    for (int r = repeatText ? atoi(repeatText) : 1, size = (int)lines.size(); r > 1; --r) {
        lines.insert(lines.end(), lines.begin(), lines.begin() + size);
    }

    SoundFrames frames;
    BeginSoundFrames(&frames);
    double analysing = 0;
    if (!ReadSound(argv[1], &frames, &analysing)) {
        fprintf(stderr, "%s: not a WAV recording this driver reads\n", argv[1]);
        return 1;
    }
    double t0 = Now();
    clock_t c0 = clock();
    std::vector<SpokenLength> lengths(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        lengths[i] = MeasureSpokenLength(lines[i].data(), lines[i].size());
    }
    std::vector<AlignedEntry> entries(lines.size());
    AlignOutcome outcome = AlignEntries(&frames, lengths.data(), lines.size(), entries.data());
    double aligning = Now() - t0;
    double aligningCpu = (double)(clock() - c0) / CLOCKS_PER_SEC;
    if (outcome != kAligned) {
        fprintf(stderr, "%s: alignment failed (%d)\n", argv[1], (int)outcome);
        return 1;
    }
    FILE* out = fopen(argv[3], "wb");
    std::string doubtPath = std::string(argv[3]) + ".doubt";
    FILE* doubt = fopen(doubtPath.c_str(), "wb");
    if (!out || !doubt) {
        perror(argv[3]);
        return 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        fprintf(out, "%zu\r\n", i + 1);
        WriteTime(out, entries[i].startMs);
        fputs(" --> ", out);
        WriteTime(out, entries[i].endMs);
        fprintf(out, "\r\n%s\r\n\r\n", lines[i].c_str());
        if (entries[i].doubt) {
            fprintf(doubt, "%zu %s\n", i + 1,
                    entries[i].doubt & kDoubtSqueezed ? "squeezed" : "weak");
        }
    }
    fclose(out);
    fclose(doubt);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    fprintf(stderr, "frames=%zu analysis_s=%.3f align_s=%.3f align_cpu_s=%.3f peak_rss_kb=%ld\n",
            frames.count, analysing, aligning, aligningCpu, usage.ru_maxrss);
    FreeSoundFrames(&frames);
    return 0;
}
