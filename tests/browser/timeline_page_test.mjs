// The timeline page in Debian's headless Chromium: pages written by
// `torvane-convert --audio --timeline` from a recording made here (espeak-ng), for a UTF-8
// and a Shift-JIS subtitle; the page is clicked, dragged, keyed and saved as a user would,
// and every request it makes is recorded.
//
//   TORVANE_CONVERT=dist/torvane-convert node --test tests/browser/timeline_page_test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launchChromium } from "./chromium.mjs";
import { layRecording, run } from "./recordings.mjs";

const convert = process.env.TORVANE_CONVERT && path.resolve(process.env.TORVANE_CONVERT);
// The page's layout, as a user sees it: rows of 10 s (#10) 100 px high, the entries' boxes
// 60 px down each row, the time axis from 64 px to 8 px short of the right edge; a 1,072 px
// window so that one pixel is 10 ms.
const ROW = 100, LEFT = 64, RIGHT = 8, BOX_MIDDLE = 75, WIDTH = 1072;
const GAP = 83, SHORTEST = 834;
const LIMIT = { timeout: 120000 };  // a page that never answers fails its test, not the run

// Each script line as shown, as espeak-ng is to read it (null: never read), and where its
// speech goes (see layRecording). What the tests need holds by construction, not by where an
// aligner happens to put things:
// - entries any aligner must doubt: the ninth line is never read, and the last two lines are
//   read as one run of speech with no pause between them. The line never read is short and
//   the lines either side are read without a gap inside, so no piece of their speech can pass
//   for it; entry 1 is read in the clear.
// - room around the entries the tests edit: entries 3 and 7 have 1.5 s of silence or more
//   either side (an entry outlasts its speech by 500 ms at the most), so that every edit the
//   tests make keeps 83 ms from the neighbours and 834 ms of length; entries 2 to 4 start in
//   the first row and entry 7 lies in the second, so that no drag crosses a row's end.
const LINES = [
  { shown: "皆さんこんにちは。", reading: "みなさん こんにちは。", pause: 1 },
  { shown: "今日の天気です。", reading: "きょうの てんきです。", pause: 0.7 },
  { shown: "午前中はよく晴れるでしょう。", reading: "ごぜんちゅうは よく はれるでしょう。", at: 6 },
  { shown: "午後は雨です。", reading: "ごごは あめです。", at: 9.6 },
  { shown: "夜には晴れます。", reading: "よるには はれます。", pause: 0.7 },
  { shown: "朝は寒いです。", reading: "あさは さむいです。", pause: 0.7 },
  { shown: "暖かくしてお休みください。", reading: "あたたかくして おやすみください。", at: 16.2 },
  { shown: "南は雨です。", reading: "みなみは あめです。", pause: 1.6 },
  { shown: "はい。", reading: null },
  { shown: "風も弱まります。", reading: "かぜも よわまります。", pause: 0.7 },
  { shown: "天気予報でした。", reading: "てんきよほうでした。", pause: 0.7 },
  { shown: "ご視聴ありがとうございました。", reading: "ごしちょう ありがとうございました。", pause: 0 },
];
const ROOM = 1500, LINGER = 500;

let scratch, browser, speech;
const pages = {};  // name → {dir, page, srt, recording, times, doubtful}

// The entries' times, heading after heading: each the next number at a line's start with
// its time line (a text line that looks like a heading stands after its entry's own).
function srtTimes(bytes) {
  const text = bytes.toString("latin1"), times = [];
  let from = 0;
  for (let k = 1; ; k++) {
    const heading = new RegExp(`(?:^|\\r\\n)${k}\\r\\n(\\d\\d):(\\d\\d):(\\d\\d),(\\d{3}) --> (\\d\\d):(\\d\\d):(\\d\\d),(\\d{3})\\r\\n`, "g");
    heading.lastIndex = from;
    const m = heading.exec(text);
    if (!m) return times;
    const ms = i => ((+m[i] * 60 + +m[i + 1]) * 60 + +m[i + 2]) * 1000 + +m[i + 3];
    times.push([ms(1), ms(5)]);
    from = heading.lastIndex;
  }
}

// "HH:MM:SS,mmm", as a subtitle writes it.
function stamp(ms) {
  const two = n => String(n).padStart(2, "0"), s = Math.floor(ms / 1000);
  return two(Math.floor(s / 3600)) + ":" + two(Math.floor(s / 60) % 60) + ":" + two(s % 60) + "," +
         String(ms % 1000).padStart(3, "0");
}

function msOf(text) {
  const m = /^(\d+):(\d\d):(\d\d),(\d{3})$/.exec(text);
  return ((+m[1] * 60 + +m[2]) * 60 + +m[3]) * 1000 + +m[4];
}

// The entries named by the warnings ("entry 5", "entries 5-6"), from 1.
function warnedEntries(stderr) {
  const warned = [];
  for (const m of stderr.matchAll(/warning: entr(?:y|ies) (\d+)(?:-(\d+))? around/g)) {
    for (let i = +m[1]; i <= +(m[2] || m[1]); i++) warned.push(i);
  }
  return warned;
}

// Converts `script` (bytes) timed to `recording` with --timeline; the script and the
// recording must be left as they were.
function makePage(name, script, recording, options) {
  const dir = path.join(scratch, name);
  fs.mkdirSync(dir);
  const scriptPath = path.join(dir, "天気.txt"), recordingPath = path.join(dir, path.basename(recording));
  fs.writeFileSync(scriptPath, script);
  fs.copyFileSync(recording, recordingPath);
  const recordingBytes = fs.readFileSync(recordingPath);
  // The English warnings, which warnedEntries reads, whatever the environment's language.
  const result = run(convert, [...options, "--timeline", "天気.txt", path.basename(recording)],
                     { cwd: dir, env: { ...process.env, LC_ALL: "C" } });
  assert.equal(result.status, 0, result.stderr.toString());
  assert.deepEqual(fs.readFileSync(scriptPath), script, "the script is unchanged");
  assert.deepEqual(fs.readFileSync(recordingPath), recordingBytes, "the recording is unchanged");
  const srt = fs.readFileSync(path.join(dir, "天気.srt"));
  return {
    dir, srt, recording: recordingPath,
    page: path.join(dir, "天気.timeline.html"),
    times: srtTimes(srt),
    doubtful: warnedEntries(result.stderr.toString()),
  };
}

before(async () => {
  assert.ok(convert, "TORVANE_CONVERT names the program");
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "timeline-page-"));
  const wav = path.join(scratch, "天気.wav");
  const read = LINES.filter(l => l.reading);
  const spans = layRecording(wav, read.map(l => ({ text: l.reading, pause: l.pause, at: l.at })), scratch);
  speech = LINES.map(l => (l.reading ? spans[read.indexOf(l)] : null));
  // The room, the rows and the gapless speech the tests rely on, as espeak-ng's readings laid
  // them out.
  for (const entry of [3, 7]) {
    assert.ok(speech[entry - 1][0] - speech[entry - 2][1] >= ROOM && speech[entry][0] - speech[entry - 1][1] >= ROOM,
              `${ROOM} ms of silence either side of entry ${entry}: ${speech.slice(entry - 2, entry + 1)}`);
  }
  const row = ms => Math.floor(ms / 10000);
  assert.ok(row(speech[3][0]) === 0, "entries 1 to 3 and the start of entry 4 lie in the first row");
  assert.ok(row(speech[6][0] - LINGER) === 1 && row(speech[6][1] + LINGER) === 1, "entry 7 lies in the second row");
  const neverRead = LINES.findIndex(l => !l.reading);
  for (const beside of [speech[neverRead - 1], speech[neverRead + 1]]) {
    assert.ok(beside[2] < 30, `the speech beside the line never read has a gap of ${beside[2]} ms`);
  }
  const utf8 = Buffer.from(LINES.map(l => l.shown + "\r\n").join(""), "utf8");
  pages.utf8 = makePage("utf8", utf8, wav, ["--utf-8"]);
  // Shift-JIS, one group of lines per entry; the group of the line never read also holds a
  // copy of entry 2's heading, its number and time line as the program writes them, learnt
  // from a first conversion (the copy's digits count as before, which the check below holds).
  const sjisScript = heading => run("iconv", ["-f", "UTF-8", "-t", "CP932"], {
    input: LINES.map((l, i) => (i === neverRead ? heading : "") + l.shown + "\r\n<<改行>>\r\n").join(""),
  }).stdout;
  const first = makePage("sjis-first", sjisScript("2\r\n00:00:00,000 --> 00:00:00,000\r\n"), wav, []);
  const heading = "2\r\n" + stamp(first.times[1][0]) + " --> " + stamp(first.times[1][1]) + "\r\n";
  pages.sjis = makePage("sjis", sjisScript(heading), wav, []);
  assert.equal(pages.sjis.srt.toString("latin1").split("\r\n" + heading).length, 3,
               "entry 2's heading stands twice in the Shift-JIS subtitle: " + JSON.stringify(heading));
  // A video of the same speech, and a copy of the recording that Chromium cannot play.
  const webm = path.join(scratch, "天気.webm");
  assert.equal(run("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "color=c=0x3366cc:s=160x90:r=10", "-i", wav,
                              "-shortest", "-c:v", "libvpx", "-c:a", "libvorbis", webm]).status, 0);
  pages.video = makePage("video", utf8, webm, ["--utf-8"]);
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// Opens a page in a fresh browser context; every request it makes is kept in `requests`.
// `picker` false takes the File System Access API away, as browsers without it are.
async function open(made, { picker = true, file = made.page } = {}) {
  const context = await browser.newContext({ viewport: { width: WIDTH, height: 640 }, acceptDownloads: true });
  const requests = [];
  context.on("request", r => requests.push(r.url()));
  await context.addInitScript(withPicker => {
    if (!withPicker) {
      Object.defineProperty(window, "showSaveFilePicker", { value: undefined });
      return;
    }
    // The save dialog, answered with the suggested name; what is written is kept.
    window.savedFiles = [];
    window.showSaveFilePicker = async options => ({
      name: options.suggestedName,
      async createWritable() {
        const chunks = [];
        return {
          async write(data) { chunks.push(...new Uint8Array(await new Response(data).arrayBuffer())); },
          async close() { window.savedFiles.push({ name: options.suggestedName, bytes: chunks }); },
        };
      },
    });
  }, picker);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", e => errors.push(e.message));
  await page.goto("file://" + file + "#10");
  await page.waitForFunction(() => document.getElementById("clock").textContent !== "");
  let geometry;
  const view = {
    page, context, requests, errors,
    // Where the rows stand; again after the header changed its height.
    async measure() {
      geometry = await page.evaluate(() => ({
        top: document.getElementById("canvas").getBoundingClientRect().top,
        width: document.getElementById("canvas").clientWidth,
      }));
      assert.equal(geometry.width, WIDTH, "one pixel is 10 ms");
    },
    // Where time `ms` lies on the entries' row (in view: the recording is 3 rows long).
    at(ms, y = BOX_MIDDLE) {
      const row = Math.floor(ms / 10000);
      return { x: Math.round(LEFT + (ms - row * 10000) / 10), y: geometry.top + row * ROW + y };
    },
    async selected() {
      const text = await page.textContent("#selected");
      const m = /^(\d+) {2}(\S+) --> (\S+)/.exec(text);
      return m ? { entry: +m[1], start: m[2], end: m[3] } : null;
    },
    // Drags what lies at time `ms` by `dx` pixels, by way of `via` pixels from where it began.
    async drag(ms, dx, { free = false, via = dx / 2 } = {}) {
      const p = view.at(ms);
      if (free) await page.keyboard.down("Shift");
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.mouse.move(p.x + via, p.y, { steps: 3 });
      await page.mouse.move(p.x + dx, p.y, { steps: 3 });
      await page.mouse.up();
      if (free) await page.keyboard.up("Shift");
    },
    async mediaTime() { return page.evaluate(() => document.querySelector("audio, video").currentTime * 1000); },
    async close() {
      assert.deepEqual(errors, [], "no script errors");
      await context.close();
      const allowed = ["file://" + made.page, "file://" + encodeURI(made.page)];
      const recording = "file://" + made.recording, recordingUrl = "file://" + encodeURI(made.recording);
      for (const url of requests) {
        const plain = decodeURI(url.split("#")[0]);
        assert.ok(allowed.includes(url.split("#")[0]) || plain === "file://" + made.page ||
                  url === recordingUrl || plain === recording || url.startsWith("blob:"),
                  "a request the page must not make: " + url);
      }
    },
  };
  await view.measure();
  return view;
}

async function savedBytes(view) {
  await view.page.keyboard.press("Control+s");
  const saves = await view.page.waitForFunction(() => window.savedFiles.length && window.savedFiles);
  const [saved] = await saves.jsonValue();
  return { name: saved.name, bytes: Buffer.from(saved.bytes) };
}

// The subtitle's bytes with entry i's time line (from 1) written as `line`, found by the
// test's own search for the one time line the entry has.
function withTimeLine(srt, entry, line, times) {
  const old = "\r\n" + entry + "\r\n" + stamp(times[entry - 1][0]) + " --> " + stamp(times[entry - 1][1]) + "\r\n";
  const at = srt.indexOf(old, 0, "latin1");
  assert.ok(at >= 0 && srt.indexOf(old, at + 1, "latin1") < 0, "entry " + entry + "'s heading stands once");
  return Buffer.concat([srt.subarray(0, at), Buffer.from("\r\n" + entry + "\r\n" + line + "\r\n", "latin1"),
                        srt.subarray(at + old.length)]);
}

describe("listening", () => {
  test("clicking an entry plays it from its start and stops at its end", LIMIT, async () => {
    const made = pages.utf8, view = await open(made);
    const [s, e] = made.times[1];
    // The furthest the recording plays, seen at every frame.
    await view.page.evaluate(() => {
      window.furthest = 0;
      requestAnimationFrame(function look() {
        window.furthest = Math.max(window.furthest, document.querySelector("audio").currentTime * 1000);
        requestAnimationFrame(look);
      });
    });
    await view.page.mouse.click(view.at((s + e) / 2).x, view.at(s).y);
    const at = await view.mediaTime();
    assert.ok(at >= s && at < s + 300, `position ${at} at entry 2's start ${s}`);
    assert.deepEqual(await view.selected(), { entry: 2, start: stamp(s), end: stamp(e) });
    await view.page.waitForFunction(() => document.querySelector("audio").paused, null, { timeout: e - s + 3000 });
    const stopped = await view.mediaTime(), furthest = await view.page.evaluate(() => window.furthest);
    assert.ok(Math.abs(stopped - e) <= 60, `stopped at ${stopped}, the entry ends at ${e}`);
    assert.ok(furthest <= e + 60, `played to ${furthest}, past the entry's end at ${e}`);
    // Space plays on past the end.
    await view.page.keyboard.press(" ");
    await view.page.waitForTimeout(400);
    assert.ok(await view.mediaTime() > e + 150, "Space keeps playing");
    await view.page.keyboard.press(" ");
    assert.equal(await view.page.evaluate(() => document.querySelector("audio").paused), true);
    await view.close();
  });

  test("the next- and previous-doubtful keys land on the doubtful entries, in order and round", LIMIT, async () => {
    const made = pages.utf8, view = await open(made);
    const doubtful = made.doubtful;
    assert.ok(doubtful.length >= 2 && !doubtful.includes(1), "doubts: " + doubtful);
    const visits = [];
    for (let k = 0; k <= doubtful.length; k++) {
      await view.page.keyboard.press("F8");
      visits.push((await view.selected()).entry);
    }
    assert.deepEqual(visits, [...doubtful, doubtful[0]]);
    const at = await view.mediaTime();
    const first = made.times[doubtful[0] - 1][0];
    assert.ok(at >= first && at < first + 400, "it plays the entry it lands on");
    await view.page.keyboard.press("Shift+F8");
    assert.equal((await view.selected()).entry, doubtful[doubtful.length - 1]);
    await view.page.keyboard.press("Shift+F8");
    assert.equal((await view.selected()).entry, doubtful[doubtful.length - 2]);
    // A checked entry is passed over while others are still to check.
    await view.page.keyboard.press("c");
    await view.page.keyboard.press("Shift+F8");
    await view.page.keyboard.press("F8");
    assert.notEqual((await view.selected()).entry, doubtful[doubtful.length - 2]);
    await view.close();
  });

  test("checked marks change the count at the top, and undo brings them back", LIMIT, async () => {
    const made = pages.utf8, view = await open(made);
    const all = made.doubtful.length, summary = () => view.page.textContent("#summary");
    assert.match(await summary(), new RegExp(`残り ${all} 件（全 ${all} 件`));
    await view.page.keyboard.press("F8");
    await view.page.keyboard.press("c");
    assert.match(await summary(), new RegExp(`残り ${all - 1} 件`));
    assert.match(await view.page.textContent("#selected"), /✓ 確認済み/);
    assert.match(await view.page.textContent("#checks"), new RegExp(`✓ ${made.doubtful[0]} @`));
    await view.page.keyboard.press("c");
    assert.match(await summary(), new RegExp(`残り ${all} 件`));
    await view.page.keyboard.press("c");
    await view.page.keyboard.press("Control+z");
    assert.match(await summary(), new RegExp(`残り ${all} 件`));
    await view.page.keyboard.press("Control+y");
    assert.match(await summary(), new RegExp(`残り ${all - 1} 件`));
    // An entry no warning named cannot be checked.
    await view.page.mouse.click(view.at(made.times[0][0] + 300).x, view.at(made.times[0][0]).y);
    await view.page.keyboard.press("c");
    assert.match(await summary(), new RegExp(`残り ${all - 1} 件`));
    await view.close();
  });
});

describe("correcting", () => {
  // Entry 3 is the third line's speech.
  const entry = 3;

  test("a drag moves an edge by the pixels dragged, or snaps it to the speech's edge", LIMIT, async () => {
    const made = pages.utf8, view = await open(made);
    const [s, e] = made.times[entry - 1], [speechStart, speechEnd] = speech[entry - 1];
    // The end edge dragged to 40 ms past where the speech ends (within the 8 px an edge snaps
    // over), by way of 30 px short of it; held free, it goes by the pixels dragged exactly.
    const toEnd = Math.round((speechEnd + 40 - e) / 10);
    await view.drag(e, toEnd, { free: true, via: toEnd - 30 });
    assert.deepEqual(await view.selected(), { entry, start: stamp(s), end: stamp(e + 10 * toEnd) });
    await view.page.keyboard.press("Control+z");
    // The same drag snaps to where the speech ends.
    await view.drag(e, toEnd, { via: toEnd - 30 });
    const snappedEnd = await view.selected();
    assert.notEqual(snappedEnd.end, stamp(e + 10 * toEnd));
    const endMs = msOf(snappedEnd.end);
    assert.ok(Math.abs(endMs - speechEnd) <= 15, `snapped end ${snappedEnd.end}, the speech ends at ${speechEnd}`);
    // The start edge 30 px right, free: 300 ms later; then back to 40 ms past where the speech
    // starts, by way of 30 px before it, snaps to the speech's start.
    await view.drag(s, 30, { free: true });
    assert.equal((await view.selected()).start, stamp(s + 300));
    const toStart = Math.round((speechStart + 40 - (s + 300)) / 10);
    await view.drag(s + 300, toStart, { via: toStart - 30 });
    const snappedStart = (await view.selected()).start;
    const startMs = msOf(snappedStart);
    assert.notEqual(snappedStart, stamp(s + 300 + 10 * toStart));
    assert.ok(Math.abs(startMs - speechStart) <= 15, `snapped start ${snappedStart}, the speech starts at ${speechStart}`);
    await view.close();
  });

  test("a drag that would overlap, cross or squeeze is stopped where the rules allow", LIMIT, async () => {
    const made = pages.utf8, view = await open(made);
    const t = made.times, [s, e] = t[entry - 1];
    // The end edge far into the next entry: it stops 83 ms before the next one starts.
    await view.drag(e, 300, { free: true });
    assert.deepEqual(await view.selected(), { entry, start: stamp(s), end: stamp(t[entry][0] - GAP) });
    assert.match(await view.page.textContent("#note"), /83 ms/);
    // The start edge past its end: the entry keeps 834 ms.
    await view.drag(s, (t[entry][0] - GAP - s) / 10 + 50, { free: true });
    assert.deepEqual(await view.selected(), { entry, start: stamp(t[entry][0] - GAP - SHORTEST), end: stamp(t[entry][0] - GAP) });
    assert.match(await view.page.textContent("#note"), /834 ms/);
    // The whole entry dragged by its middle far left, 500 ms past the end of the entry before:
    // it stops 83 ms after that end, its length kept.
    const s1 = t[entry][0] - GAP - SHORTEST;
    await view.drag(s1 + SHORTEST / 2, -Math.ceil((s1 - t[entry - 2][1]) / 10) - 50, { free: true });
    assert.deepEqual(await view.selected(), { entry, start: stamp(t[entry - 2][1] + GAP), end: stamp(t[entry - 2][1] + GAP + SHORTEST) });
    // The neighbours never moved.
    await view.page.mouse.click(view.at(t[entry - 2][0] + 200).x, view.at(t[entry - 2][0]).y);
    assert.deepEqual(await view.selected(), { entry: entry - 1, start: stamp(t[entry - 2][0]), end: stamp(t[entry - 2][1]) });
    await view.close();
  });

  test("keys nudge the selected edge by 10 and 100 ms, and undo and redo take every change", LIMIT, async () => {
    const made = pages.utf8, view = await open(made);
    const [s, e] = made.times[entry - 1], keys = view.page.keyboard;
    await view.page.mouse.click(view.at(s + 400).x, view.at(s).y);
    const steps = [[stamp(s), stamp(e)]];
    for (const [key, ds, de] of [["ArrowRight", 10, 0], ["Shift+ArrowLeft", -90, 0], ["]", -90, 0],
                                 ["ArrowLeft", -90, -10], ["Shift+ArrowLeft", -90, -110]]) {
      await keys.press(key);
      const now = [stamp(s + ds), stamp(e + de)];
      if (now.join() !== steps[steps.length - 1].join()) steps.push(now);
      const shown = await view.selected();
      assert.deepEqual([shown.start, shown.end], now, key);
    }
    await view.drag(e - 110, -20, { free: true });
    steps.push([stamp(s - 90), stamp(e - 310)]);
    assert.equal((await view.selected()).end, stamp(e - 310));
    for (let k = steps.length - 2; k >= 0; k--) {
      await keys.press("Control+z");
      const shown = await view.selected();
      assert.deepEqual([shown.start, shown.end], steps[k], "undo to step " + k);
    }
    assert.equal(await view.page.isDisabled("#undo"), true);
    for (let k = 1; k < steps.length; k++) {
      await keys.press(k % 2 ? "Control+y" : "Control+Shift+z");
      const shown = await view.selected();
      assert.deepEqual([shown.start, shown.end], steps[k], "redo to step " + k);
    }
    await view.close();
  });
});

describe("saving", () => {
  for (const name of ["utf8", "sjis"]) {
    test(`saving with no change gives the subtitle's own bytes (${name})`, LIMIT, async () => {
      const made = pages[name], view = await open(made);
      const saved = await savedBytes(view);
      assert.equal(saved.name, "天気.srt");
      assert.ok(saved.bytes.equals(made.srt), "the same bytes");
      await view.close();
    });

    test(`saving after changes changes only the changed time lines (${name})`, LIMIT, async () => {
      const made = pages[name], view = await open(made), t = made.times;
      await view.drag(t[2][1], -45, { free: true });
      await view.page.mouse.click(view.at(t[6][0] + 300).x, view.at(t[6][0]).y);
      await view.page.keyboard.press("Shift+ArrowRight");
      await view.page.keyboard.press("Shift+ArrowRight");
      // Its end to a time whose milliseconds take leading zeros (",0xx"), by way of 30 px to
      // the left, so that it is a drag however few pixels that time is away.
      const dx = -Math.ceil(((t[6][1] % 1000) - 50) / 10);
      await view.drag(t[6][1], dx, { free: true, via: dx - 30 });
      const end7 = t[6][1] + 10 * dx;
      assert.ok(end7 % 1000 < 100 && end7 - t[6][0] - 200 >= SHORTEST);
      const saved = await savedBytes(view);
      let expected = withTimeLine(made.srt, 3, stamp(t[2][0]) + " --> " + stamp(t[2][1] - 450), t);
      expected = withTimeLine(expected, 7, stamp(t[6][0] + 200) + " --> " + stamp(end7), t);
      assert.ok(saved.bytes.equals(expected), "only the two time lines differ");
      assert.equal(saved.bytes.length, made.srt.length);
      assert.match(await view.page.textContent("#note"), /保存しました/);
      // Saved: leaving asks nothing.
      let asked = false;
      view.page.on("dialog", d => { asked = true; d.dismiss(); });
      await view.page.close({ runBeforeUnload: true });
      await new Promise(r => setTimeout(r, 300));
      assert.equal(asked, false);
      await view.close();
    });
  }

  test("without the File System Access API the subtitle downloads under its own name", LIMIT, async () => {
    const made = pages.sjis, view = await open(made, { picker: false });
    await view.drag(made.times[2][1], -45, { free: true });
    const [download] = await Promise.all([view.page.waitForEvent("download"), view.page.click("#save")]);
    assert.equal(download.suggestedFilename(), "天気.srt");
    const bytes = fs.readFileSync(await download.path());
    const t = made.times;
    assert.ok(bytes.equals(withTimeLine(made.srt, 3, stamp(t[2][0]) + " --> " + stamp(t[2][1] - 450), t)));
    await view.close();
  });

  test("leaving with unsaved changes asks first", LIMIT, async () => {
    const made = pages.utf8, view = await open(made);
    await view.page.mouse.click(view.at(made.times[0][0] + 300).x, view.at(made.times[0][0]).y);
    await view.page.keyboard.press("ArrowRight");
    const dialog = new Promise(resolve => {
      view.page.once("dialog", d => { resolve(d.type()); d.accept(); });
      setTimeout(() => resolve("no dialog"), 5000);
    });
    await view.page.close({ runBeforeUnload: true });
    assert.equal(await dialog, "beforeunload");
    await view.close();
  });

  test("a saved subtitle opened again gives its times back; another subtitle is refused", LIMIT, async () => {
    const made = pages.utf8, view = await open(made), t = made.times;
    await view.drag(t[2][1], -45, { free: true });
    const saved = await savedBytes(view);
    await view.close();
    const file = path.join(made.dir, "saved.srt");
    fs.writeFileSync(file, saved.bytes);
    const again = await open(made);
    await again.page.setInputFiles("#open-file", file);
    await again.page.waitForFunction(() => /読み込みました/.test(document.getElementById("note").textContent));
    await again.page.mouse.click(again.at(t[2][0] + 300).x, again.at(t[2][0]).y);
    assert.equal((await again.selected()).end, stamp(t[2][1] - 450));
    // Opened is saved: nothing to ask on leaving, nothing to undo.
    assert.equal(await again.page.isDisabled("#undo"), true);
    assert.doesNotMatch(await again.page.textContent("#summary"), /未保存/);
    const other = path.join(made.dir, "other.srt");
    fs.writeFileSync(other, Buffer.concat([saved.bytes, Buffer.from("x")]));
    await again.page.setInputFiles("#open-file", other);
    await again.page.waitForFunction(() => /ではありません/.test(document.getElementById("note").textContent));
    assert.equal((await again.selected()).end, stamp(t[2][1] - 450));
    await again.close();
  });
});

describe("the recording", () => {
  test("a missing recording gives the message and a chooser; the chosen copy plays", LIMIT, async () => {
    const made = pages.utf8, moved = made.recording + ".moved";
    fs.renameSync(made.recording, moved);
    try {
      const view = await open(made);
      await view.page.waitForSelector("#media-note", { state: "visible" });
      await view.measure();
      assert.match(await view.page.textContent("#media-message"), /録音「天気\.wav」を開けません/);
      // Without sound the page still works: a click selects, keys change, Space tells why.
      await view.page.mouse.click(view.at(made.times[0][0] + 300).x, view.at(made.times[0][0]).y);
      await view.page.keyboard.press("ArrowRight");
      assert.equal((await view.selected()).start, stamp(made.times[0][0] + 10));
      await view.page.keyboard.press(" ");
      assert.match(await view.page.textContent("#note"), /録音がないため/);
      await view.page.setInputFiles("#media-file", moved);
      await view.page.waitForSelector("#media-note", { state: "hidden" });
      await view.measure();
      const [s, e] = made.times[1];
      await view.page.mouse.click(view.at((s + e) / 2).x, view.at(s).y);
      await view.page.waitForTimeout(300);
      const at = await view.mediaTime();
      assert.ok(at > s && at < s + 1000, `plays the chosen copy from entry 2's start: ${at}`);
      await view.close();
    } finally {
      fs.renameSync(moved, made.recording);
    }
  });

  test("a recording the browser cannot play gives the message", LIMIT, async () => {
    const made = pages.utf8, kept = fs.readFileSync(made.recording);
    fs.writeFileSync(made.recording, Buffer.from("RIFF\0\0\0\0WAVEfmt not a recording"));
    try {
      const view = await open(made);
      await view.page.waitForSelector("#media-note", { state: "visible" });
      assert.match(await view.page.textContent("#media-message"), /再生できない形式/);
      await view.close();
    } finally {
      fs.writeFileSync(made.recording, kept);
    }
  });

  test("a video shows its picture and plays", LIMIT, async () => {
    const made = pages.video, view = await open(made);
    await view.page.waitForFunction(() => document.querySelector("#picture video").videoWidth > 0);
    assert.equal(await view.page.isVisible("#picture video"), true);
    const [s, e] = made.times[1];
    await view.page.mouse.click(view.at((s + e) / 2).x, view.at(s).y);
    await view.page.waitForTimeout(300);
    const at = await view.mediaTime();
    assert.ok(at > s && at < s + 1000, `plays from entry 2's start: ${at}`);
    await view.close();
  });

  test("the page asks for nothing but itself and its recording", LIMIT, async () => {
    const made = pages.sjis, view = await open(made);
    await view.page.keyboard.press("F8");
    await view.drag(made.times[2][1], -45);
    await savedBytes(view);
    await view.page.click("#keys-button");
    await view.page.waitForTimeout(500);
    const urls = view.requests.map(u => decodeURI(u.split("#")[0]));
    assert.ok(urls.includes("file://" + made.page) && urls.includes("file://" + made.recording), urls.join(" "));
    // A request to anywhere else is refused by the page's own policy.
    const refused = await view.page.evaluate(async () => {
      try {
        await fetch("http://127.0.0.1:9/");
        return false;
      } catch (error) {
        return true;
      }
    });
    assert.equal(refused, true);
    await view.close();
  });
});
