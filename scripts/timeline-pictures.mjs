// Takes the timeline page's pictures in Debian's headless Chromium, as a user sees the page:
// listening (an entry clicked, the playhead in it, the entry being spoken lit, one doubtful
// entry checked) and dragging (an end edge held, snapped to where the speech ends).
//
//   node scripts/timeline-pictures.mjs PAGE LISTENING.png DRAGGING.png
import { launchChromium } from "../tests/browser/chromium.mjs";

const [page, listening, dragging] = process.argv.slice(2);

const browser = await launchChromium();
const tab = await browser.newPage({ viewport: { width: 960, height: 470 } });
await tab.goto("file://" + page + "#10");
await tab.waitForFunction(() => document.querySelector("audio").readyState >= 1);
const top = await tab.evaluate(() => document.getElementById("canvas").getBoundingClientRect().top);
const width = 960, perRow = 10000, span = width - 64 - 8;
const at = (ms, y = 75) => {
  const row = Math.floor(ms / perRow);
  return { x: Math.round(64 + (ms - row * perRow) * span / perRow), y: top + row * 100 + y };
};
const entries = await tab.evaluate(() => DATA.entries.map(e => [e[0], e[1], e[2]]));

// Listening: the first doubtful entry checked, then the second entry played up to a second in.
const doubtful = entries.findIndex(e => e[2]);
if (doubtful >= 0) {
  await tab.keyboard.press("F8");
  await tab.keyboard.press("c");
}
const [s, e] = entries[1];
const p = at((s + e) / 2);
await tab.mouse.click(p.x, p.y);
await tab.waitForFunction(t => document.querySelector("audio").currentTime * 1000 >= t, s + 1000);
await tab.evaluate(t => {
  const media = document.querySelector("audio");
  media.pause();
  media.currentTime = t / 1000;
  return new Promise(done => media.addEventListener("seeked", done, { once: true }));
}, s + 1000);
await tab.mouse.move(5, 5);
await tab.waitForTimeout(200);
await tab.screenshot({ path: listening });

// Dragging: the third entry's end edge held 40 px to the left, snapped to the speech's end.
const [, e3] = entries[2];
const q = at(e3);
await tab.mouse.move(q.x, q.y);
await tab.mouse.down();
await tab.mouse.move(q.x - 20, q.y, { steps: 4 });
await tab.mouse.move(q.x - 40, q.y, { steps: 4 });
await tab.waitForTimeout(200);
await tab.screenshot({ path: dragging });
await tab.mouse.up();
await browser.close();
