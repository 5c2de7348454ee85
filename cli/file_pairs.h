// Which of the files named on the command line are recordings, and which script each
// recording times: a recording is paired with the script of the same name (talk.mp4 with
// talk.txt), in whatever order the two were named or dropped.
#pragma once

#include <stddef.h>

// True when the name's last extension is that of a recording torvane-convert reads (wav,
// mp3, m4a, aac, mp4, mov, mkv, webm), in any letter case.
bool HasRecordingName(const char* path);

// True when the script and the recording name the same file but for their endings: the
// script without its last four bytes (the part its subtitle name keeps) and the recording
// without its last extension are the same bytes. Only the endings may differ in letter case:
// a byte that looks like an ASCII letter may be half of a Shift-JIS character.
bool IsRecordingOfScript(const char* scriptPath, const char* recordingPath);

// For each of `count` names, pairs[i] is the index of its partner, or -1: for a script, the
// first recording of it among the names; for a recording, the first script it times.
void PairFiles(const char* const* names, size_t count, long* pairs);
