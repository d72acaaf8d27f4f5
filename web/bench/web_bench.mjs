// The page's figures, a benchmark and no test: the site's size gzipped
// (with and without the DOS folder), the time from opening the page to its
// first frame, a new view compiled and drawn, and one frame drawn, each the
// median of several runs in headless Chromium on this machine; then every
// call of the C interface in the page's module beside the same call built
// for Linux (NATIVE_BENCH, web_native_bench.cpp), the same rounds of the
// same calls on both sides.
import { execFileSync } from 'node:child_process';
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

// name reps microseconds, one line a call.
const native = execFileSync(process.env.NATIVE_BENCH, { encoding: 'utf8' }).trim().split('\n')
  .map((line) => line.split(' ')).map(([name, reps, us]) => ({ name, reps: Number(reps), us: Number(us) }));
const wasm = await page.evaluate((calls) => {
  const p = planetPage.planet;
  const text = (value) => {
    const size = p.lengthBytesUTF8(value) + 1;
    const pointer = p._malloc(size);
    p.stringToUTF8(value, pointer, size);
    return pointer;
  };
  const name = text('TALU.DAT'), space = text('space'), picture = text('picture');
  const phi = text('phi'), theta = text('theta'), huge = text('9999999999'), minus = text('-45');
  const link48 = text('#seed=1&radius=48&phi=23'), link64 = text('#seed=1&radius=64&phi=20');
  const fit = text('8088:35');
  p._web_start(1, 64, 20, 0);
  const map = p._malloc(32768);
  p.HEAPU8.copyWithin(map, p._web_map_file(), p._web_map_file() + 32768);
  let sink = 0;
  const run = {
    web_start: (i) => p._web_start(i, 64, 20, 0),
    web_clock_seed: () => p._web_clock_seed(),
    web_set_seed: (i) => p._web_set_seed(i),
    web_set_view: (i) => p._web_set_view(64, i % 360, -i % 360),
    web_open_map: () => p._web_open_map(name, map, 32768),
    web_set_value: (i) => p._web_set_value(i & 1 ? phi : theta, i & 2 ? huge : minus),
    web_open_link: (i) => p._web_open_link(i & 1 ? link48 : link64, 0),
    web_key_name: (i) => p.HEAPU8[p._web_key_name(i % p._web_key_count())],
    web_key_page_key: (i) => p.HEAPU8[p._web_key_page_key(i % p._web_key_count(), 0)],
    web_key_once: (i) => p._web_key_once(i % p._web_key_count()),
    web_set_turn: (i) => p._web_set_turn(i),
    web_set_paused: (i) => p._web_set_paused(i & 1, i * 0.001),
    web_press: (i) => p._web_press(space, i * 0.001),
    web_tick: (i) => p._web_tick(i * 0.001),
    web_draw_screen: (i) => {
      p._web_set_turn(i);
      return p.HEAPU8[p._web_draw_screen()];
    },
    web_draw_map: () => p.HEAPU8[p._web_draw_map()],
    web_map_file: () => p.HEAPU8[p._web_map_file()],
    web_gush_file: () => p.HEAPU8[p._web_gush_file()],
    web_mapgen_command: () => p.HEAPU8[p._web_mapgen_command()],
    web_viewgen_command: () => p.HEAPU8[p._web_viewgen_command()],
    web_cycles: () => p.HEAPU8[p._web_cycles()],
    web_title: () => p.HEAPU8[p._web_title(name)],
    web_shown_fps: (i) => p._web_shown_fps(i % 3),
    web_error: () => p.HEAPU8[p._web_error()],
    web_effect: () => p._web_effect(picture),
    web_set_machine: (i) => p._web_set_machine(i % 4 - 1, i * 0.001),
    web_dosbox_cycles: (i) => p._web_dosbox_cycles(i % 3),
    web_fit: () => p._web_fit(fit),
    web_fit_line: () => p.HEAPU8[p._web_fit_line()],
    web_spin_turn: (i) => p._web_spin_turn(i % 64, 64),
    web_draw_disc: (i) => p.HEAPU8[p._web_draw_disc(i)],
    web_palette: () => p.HEAPU8[p._web_palette()],
  };
  const results = {};
  for (const { name: call, reps } of calls) {
    // The module's first call of an export swaps its wrapper for the export
    // itself: the calls timed are the export's.
    const generic = !run[call];
    if (generic)
      p[`_${call}`]();
    const f = generic ? p[`_${call}`] : run[call];
    p._web_start(1, 64, 20, 0);
    p._web_set_paused(1, 0);
    // A round first untimed, so that the engine has compiled the call's
    // code in full: the timed rounds are those of a page in use.
    for (let i = 0; i < reps; ++i)
      sink += f(i) || 0;
    const times = [];
    for (let round = 0; round < 9; ++round) {
      const start = performance.now();
      for (let i = 0; i < reps; ++i)
        sink += f(i) || 0;
      times.push((performance.now() - start) * 1000 / reps);
    }
    results[call] = times.sort((a, b) => a - b)[4];
  }
  return { results, sink };
}, native);
await browser.close();
await server.close();

console.log(`site, gzip: ${page_kb.toFixed(0)} KB without the DOS folder, ${dos_kb.toFixed(0)} KB the DOS folder`);
console.log(`open to first frame: ${median(openings).toFixed(0)} ms (median of ${kOpenings})`);
console.log(`new view compiled and drawn (R 52..64): ${median(timings.view).toFixed(2)} ms (median of ${kViews})`);
console.log(`one frame drawn (R 64): ${median(timings.frame).toFixed(3)} ms (median of ${kFrames})`);
console.log('call of the C interface: native / WebAssembly in the page, us a call (median of 9 rounds), ratio');
for (const { name, us } of native) {
  const w = wasm.results[name];
  console.log(`  ${name.padEnd(20)} ${us.toFixed(4).padStart(10)} ${w.toFixed(4).padStart(10)}  ${(w / us).toFixed(2)}`);
}
