// The rules every timed entry keeps, whatever its times come from: how long it shows at the
// least, how long it lingers after its last words, and the gap before the next entry.
#pragma once

const long long kShortestMs = 834;  // at least 5/6 s, where there is room
const long long kGapMs = 83;        // two frames at 24 per second before the next entry
const long long kLingerMs = 500;    // an entry may outlast its last words by this much
const long long kTightestMs = 100;  // an entry squeezed by its neighbours still shows this long
