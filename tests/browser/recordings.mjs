// Recordings made at test time for the timeline page's tests: espeak-ng reads each line, each
// clip is trimmed of its silence and the clips are laid end to end with pauses of digital
// silence (or none), so that where each line's speech begins and ends is known.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const TRIM_LEVEL = 300;  // about -40 dB of full scale: below it a clip's edge is silence

export function run(command, args, options = {}) {
  const result = spawnSync(command, args, options);
  if (result.error) throw result.error;
  return result;
}

// The samples of a 16-bit mono WAV, and its rate.
function readWav(file) {
  const bytes = fs.readFileSync(file);
  let at = 12, rate = 0, samples = null;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString("latin1", at, at + 4), size = bytes.readUInt32LE(at + 4);
    if (id === "fmt ") rate = bytes.readUInt32LE(at + 12);
    if (id === "data") {
      const data = bytes.subarray(at + 8, Math.min(bytes.length, at + 8 + size));
      samples = new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + (data.length & ~1)));
    }
    at += 8 + size + (size & 1);
  }
  return { rate, samples };
}

export function writeWav(file, rate, samples) {
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "latin1");
  header.writeUInt32LE(36 + samples.length * 2, 4);
  header.write("WAVEfmt ", 8, "latin1");
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36, "latin1");
  header.writeUInt32LE(samples.length * 2, 40);
  fs.writeFileSync(file, Buffer.concat([header, Buffer.from(samples.buffer, samples.byteOffset, samples.length * 2)]));
}

// espeak-ng's reading of `text`, trimmed of its silence.
export function speak(text, scratch) {
  const clip = path.join(scratch, "clip.wav");
  const result = run("espeak-ng", ["-v", "ja", "-s", "150", "-w", clip, text]);
  if (result.status !== 0) throw new Error("espeak-ng failed: " + result.stderr);
  const { rate, samples } = readWav(clip);
  let first = 0, last = samples.length;
  while (first < last && Math.abs(samples[first]) < TRIM_LEVEL) first++;
  while (last > first && Math.abs(samples[last - 1]) < TRIM_LEVEL) last--;
  return { rate, samples: samples.subarray(first, last) };
}

// The longest stretch inside a clip, in milliseconds, over which every 5 ms stays below the
// trimming level: a gap in the speech that a pause-finder might take for a pause.
function longestQuiet({ rate, samples }) {
  const step = Math.round(rate / 200);
  let longest = 0, run = 0;
  for (let at = 0; at < samples.length; at += step) {
    let peak = 0;
    for (let i = at; i < Math.min(samples.length, at + step); i++) peak = Math.max(peak, Math.abs(samples[i]));
    run = peak < TRIM_LEVEL ? run + 1 : 0;
    longest = Math.max(longest, run * 5);
  }
  return longest;
}

// Lays the readings end to end, one second of silence after the last. Each reading is
// { text, pause } or { text, at }: `pause` seconds of silence before it (0: run on from the
// reading before with no pause at all; the first is preceded by `pause` too), or silence up to
// `at` seconds into the recording. Returns, one per reading, where its speech starts and ends
// in the WAV and the longest quiet inside it, in milliseconds: [start, end, quiet].
export function layRecording(file, readings, scratch) {
  const clips = readings.map(r => speak(r.text, scratch));
  const rate = clips[0].rate;
  const parts = [], spans = [];
  let at = 0;
  clips.forEach((clip, i) => {
    const r = readings[i];
    const quiet = r.at !== undefined ? Math.round(rate * r.at) - at : Math.round(rate * r.pause);
    if (quiet < 0) throw new Error(`"${r.text}" cannot start at ${r.at} s: the speech before runs on to ${at / rate} s`);
    parts.push(new Int16Array(quiet));
    at += quiet;
    spans.push([at * 1000 / rate, (at + clip.samples.length) * 1000 / rate, longestQuiet(clip)]);
    parts.push(clip.samples);
    at += clip.samples.length;
  });
  parts.push(new Int16Array(rate));
  const all = new Int16Array(parts.reduce((n, p) => n + p.length, 0));
  let put = 0;
  for (const p of parts) {
    all.set(p, put);
    put += p.length;
  }
  writeWav(file, rate, all);
  return spans;
}
