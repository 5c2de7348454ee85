// Frame times of the timeline page on a long recording, in Debian's headless Chromium: the
// page torvane-convert --audio --timeline writes for RECORDING and SCRIPT is opened, then
// scrolled, played and dragged, and for each activity the time between frames and the time
// the page's drawing takes in a frame are printed (median, 95th percentile, worst).
//
//   node bench/timeline_page_bench.mjs RECORDING SCRIPT [CONVERTER]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "../tests/browser/chromium.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const [recording, script, converter = path.join(root, "dist/torvane-convert")] = process.argv.slice(2);
if (!recording || !script) {
  console.error("usage: timeline_page_bench.mjs RECORDING SCRIPT [CONVERTER]");
  process.exit(2);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "timeline-bench-"));
const scriptCopy = path.join(scratch, path.basename(script));
fs.copyFileSync(script, scriptCopy);
const recordingLink = path.join(scratch, path.basename(recording));
fs.symlinkSync(path.resolve(recording), recordingLink);
execFileSync(converter, ["--audio", recordingLink, "--timeline", scriptCopy], { stdio: ["ignore", "ignore", "ignore"] });
const page = scriptCopy.replace(/\.txt$/, ".timeline.html");
const pageBytes = fs.statSync(page).size;

const browser = await launchChromium();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const tab = await context.newPage();
// The page's drawing, timed where it is called: its functions are the page's globals.
await context.addInitScript(() => {
  window.benchFrames = null;
  addEventListener("DOMContentLoaded", () => {
    const timed = name => {
      const inner = window[name];
      window[name] = function () {
        const t0 = performance.now();
        try { return inner.apply(this, arguments); } finally {
          if (window.benchFrames) window.benchFrames.work.push(performance.now() - t0);
        }
      };
    };
    setTimeout(() => timed("draw"), 0);
  });
  window.benchStart = () => {
    window.benchFrames = { intervals: [], work: [], last: performance.now() };
    requestAnimationFrame(function frame(t) {
      const f = window.benchFrames;
      if (!f) return;
      f.intervals.push(t - f.last);
      f.last = t;
      requestAnimationFrame(frame);
    });
  };
  window.benchStop = () => {
    const f = window.benchFrames;
    window.benchFrames = null;
    f.intervals.shift();
    return f;
  };
});

const opened = performance.now();
await tab.goto("file://" + page);
await tab.waitForFunction(() => typeof window.draw === "function" && document.getElementById("clock").textContent);
const ready = (performance.now() - opened) / 1000;
const facts = await tab.evaluate(() => ({
  entries: DATA.entries.length, frames: DATA.loudness.length, rows: document.body.scrollHeight,
}));

const results = [];
async function measure(label, action) {
  await tab.evaluate(() => window.benchStart());
  await action();
  results.push([label, await tab.evaluate(() => window.benchStop())]);
}

// A steady scroll, 40 px a frame, from two hours in.
await tab.evaluate(() => window.scrollTo(0, document.body.scrollHeight / 5));
await tab.waitForTimeout(300);
await measure("scrolling, 40 px a frame", () => tab.evaluate(() => new Promise(done => {
  let n = 0;
  requestAnimationFrame(function step() {
    window.scrollBy(0, 40);
    if (++n < 600) requestAnimationFrame(step); else done();
  });
})));
// Jumps of a screen and more a frame: every frame paints rows never painted before.
await measure("scrolling, 1,200 px a frame", () => tab.evaluate(() => new Promise(done => {
  let n = 0;
  requestAnimationFrame(function step() {
    window.scrollBy(0, 1200);
    if (++n < 120) requestAnimationFrame(step); else done();
  });
})));
// Playing for 5 s, a second after it started five hours in: the playhead moves and the rows
// follow it.
await tab.evaluate(() => {
  const media = document.querySelector("audio, video");
  media.currentTime = 5 * 3600;
  return new Promise(done => media.addEventListener("seeked", done, { once: true }));
});
await tab.evaluate(() => document.querySelector("audio, video").play());
await tab.waitForTimeout(1000);
await measure("playing", () => tab.waitForTimeout(5000));
await tab.evaluate(() => document.querySelector("audio, video").pause());
// Dragging an entry's end edge 1 px at a time, 300 moves, snapping on.
const edge = await tab.evaluate(() => {
  const top = document.getElementById("canvas").getBoundingClientRect().top;
  const perRow = 20000, width = document.getElementById("canvas").clientWidth;
  const row = Math.floor(window.scrollY / 100) + 2, rowStart = row * perRow;
  const i = DATA.entries.findIndex(e => e[1] > rowStart + 2000 && e[1] < rowStart + 10000);
  const ms = DATA.entries[i][1];
  return { x: Math.round(64 + (ms - rowStart) * (width - 72) / perRow), y: top + row * 100 - window.scrollY + 75 };
});
await measure("dragging an edge", async () => {
  await tab.mouse.move(edge.x, edge.y);
  await tab.mouse.down();
  for (let k = 1; k <= 300; k++) await tab.mouse.move(edge.x + (k % 150) - 75, edge.y);
  await tab.mouse.up();
});
await browser.close();
fs.rmSync(scratch, { recursive: true, force: true });

function figures(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = q => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] || 0;
  return [at(0.5), at(0.95), sorted[sorted.length - 1] || 0].map(v => v.toFixed(1).padStart(5)).join(" /");
}
const hours = facts.frames / 360000;
console.log(`timeline page of ${hours.toFixed(1)} hours (${facts.entries} entries, ${facts.frames} loudness frames), ` +
            `${(fs.statSync(recording).size / 2 ** 30).toFixed(1)} GB recording; headless Chromium, 1280x800, rows of 20 s`);
console.log(`  the page (${(pageBytes / 2 ** 20).toFixed(1)} MB) opened and drawn in ${ready.toFixed(1)} s`);
console.log("  activity                     frames   between frames, ms        drawing, ms");
console.log("                                        median /  95% /  worst    median /  95% /  worst");
for (const [label, f] of results) {
  console.log(`  ${label.padEnd(28)} ${String(f.intervals.length).padStart(6)}   ${figures(f.intervals)}    ${figures(f.work)}`);
}
