// The page's figures, a benchmark and no test: the site's size gzipped
// (with and without the DOS folder), the time from opening the page to its
// first frame, a new view compiled and drawn, and one frame drawn, each the
// median of several runs in headless Chromium on this machine.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, openPage, serveSite } from '../tests/browser.mjs';

const site = process.env.SITE;
const kOpenings = 9;
const kViews = 60;
const kFrames = 300;

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

let page_kb = 0, dos_kb = 0;
for (const file of files(site)) {
  const size = gzipSync(readFileSync(file), { level: 9 }).length / 1024;
  if (relative(site, file).startsWith('dos'))
    dos_kb += size;
  else
    page_kb += size;
}

const server = await serveSite(site);
const browser = await launch();
const openings = [];
for (let i = 0; i < kOpenings; ++i) {
  const { page } = await openPage(browser, server.origin, '#seed=1&turn=0');
  await page.waitForFunction(() => performance.getEntriesByName('planet-first-frame').length > 0);
  openings.push(await page.evaluate(() => performance.getEntriesByName('planet-first-frame')[0].startTime));
  await page.close();
}

const { page } = await openPage(browser, server.origin, '#seed=1&turn=0&paused=1');
const timings = await page.evaluate((views, frames) => {
  const p = planetPage.planet;
  const canvas = document.getElementById('screen').getContext('2d');
  const draw = () => {
    const pointer = p._web_draw_screen();
    const pixels = new Uint8ClampedArray(p.HEAPU8.buffer, pointer, 320 * 200 * 4);
    canvas.putImageData(new ImageData(new Uint8ClampedArray(pixels), 320, 200), 0, 0);
  };
  const view = [];
  for (let i = 0; i < views; ++i) {
    const start = performance.now();
    p._web_set_view(64 - 4 * (i % 4), i, -i);
    draw();
    view.push(performance.now() - start);
  }
  p._web_set_view(64, 20, 0);
  const frame = [];
  for (let i = 0; i < frames; ++i) {
    p._web_set_turn(i);
    const start = performance.now();
    draw();
    frame.push(performance.now() - start);
  }
  return { view, frame };
}, kViews, kFrames);
await browser.close();
await server.close();

console.log(`site, gzip: ${page_kb.toFixed(0)} KB without the DOS folder, ${dos_kb.toFixed(0)} KB the DOS folder`);
console.log(`open to first frame: ${median(openings).toFixed(0)} ms (median of ${kOpenings})`);
console.log(`new view compiled and drawn (R 52..64): ${median(timings.view).toFixed(2)} ms (median of ${kViews})`);
console.log(`one frame drawn (R 64): ${median(timings.frame).toFixed(3)} ms (median of ${kFrames})`);
