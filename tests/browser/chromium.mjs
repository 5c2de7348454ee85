// Debian's Chromium, headless, as the timeline page's tests, benchmark and pictures start it:
// the system's browser (no browser of the driver's own), nothing fetched in the background,
// one device pixel a CSS pixel, Japanese, and sound that may play without a click first.
import { chromium } from "playwright-core";

export function launchChromium() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", "--hide-scrollbars",
           "--force-device-scale-factor=1", "--lang=ja", "--autoplay-policy=no-user-gesture-required"],
  });
}
