// The page's downloads are the bytes of mapgen and viewgen for the state on
// show, and its PNG the screen's pixels; the two commands beside them make
// the same files, and the cycle figures beside them are planetview dump's.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { allowDownloads, canvasPixels, openPage, useSite } from './browser.mjs';
import { makeFiles, makeFolder, planetviewDump } from './native.mjs';
import { decodePng } from './png.mjs';

const site = useSite();
let downloads;
let count = 0;
before(async () => {
  downloads = makeFolder();
});
after(async () => {
  downloads?.remove();
});

// What one action (a click on #id, or a function) downloads as name; the
// action's other downloads are had by waitForFile in the same folder.
const downloadedIn = new Map();
async function download(page, id, name) {
  const path = downloads.file(`download-${++count}`);
  downloadedIn.set(path, await allowDownloads(page, path));
  if (typeof id === 'function')
    await id();
  else
    await page.click(`#${id}`);
  return waitForFile(path, name);
}

const waitForFile = (path, name) => downloadedIn.get(path)(name);

// seed radius phi theta as typed in the fragment, then as the commands read.
const cases = [
  [0, 48, 20, 0, 'mapgen --seed 0', 'viewgen --radius 48 --phi 20 --theta 0'],
  [65535, 3, 725, -1000, 'mapgen --seed 65535', 'viewgen --radius 32 --phi 5 --theta -280'],
  [12345, 66, -359, 359, 'mapgen --seed 12345', 'viewgen --radius 32 --phi -359 --theta 359'],
];

test('save-map and save-gush give the files of the commands shown', async () => {
  for (const [seed, radius, phi, theta, mapgen, viewgen] of cases) {
    const { page, record } = await openPage(site.browser, site.server.origin,
      `#seed=${seed}&radius=${radius}&phi=${phi}&theta=${theta}&paused=1`);
    assert.equal(await page.$eval('#mapgen-command', (element) => element.textContent), mapgen);
    assert.equal(await page.$eval('#viewgen-command', (element) => element.textContent), viewgen);
    const expected = makeFiles(site.folder, seed, radius, phi, theta);
    const map = await download(page, 'save-map', 'TALU.DAT');
    const gush = await download(page, 'save-gush', 'GUSH.DAT');
    assert.ok(map.equals(expected.map), `TALU.DAT of seed ${seed}`);
    assert.ok(gush.equals(expected.gush), `GUSH.DAT of ${viewgen}`);
    const cycles = await page.$eval('#cycles', (element) => element.textContent);
    assert.ok(cycles.startsWith('cycles: '));
    assert.ok(planetviewDump(site.folder, ['GUSH.DAT', '--cycles']).endsWith(cycles));
    const shown = [...cycles.matchAll(/shown: ([\d.]+) frames a second/g)].map((match) => match[1]);
    assert.equal(await page.$eval('#fps', (element) => element.textContent),
                 `8088: ${shown[0]}, 8086: ${shown[1]}, 80286: ${shown[2]} frames a second`);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

// The large pictures are planetview's files, byte for byte: the page's
// module makes them with the same C++ and the same PNG encoder.
test('the wide maps, the heights and the poster are planetview\'s files', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin,
    '#seed=1994&radius=40&phi=20&theta=30&turn=17&paused=1');
  const native = (args) => {
    const output = downloads.file('native.png');
    execFileSync(process.env.PLANETVIEW, [...args, '-o', output, '-q']);
    return readFileSync(output);
  };
  const cases = [
    ['save-map-2048', 'seed-1994-2048.png', ['map', '--seed', '1994', '--width', '2048']],
    ['save-map-4096', 'seed-1994-4096.png', ['map', '--seed', '1994', '--width', '4096']],
    ['save-heights', 'seed-1994-heights-4096.png', ['map', '--seed', '1994', '--width', '4096', '--heights']],
    ['save-globe', 'seed-1994-globe-1024.png',
      ['globe', '--seed', '1994', '--radius', '40', '--phi', '20', '--theta', '30', '--turn', '17', '--size', '1024']],
  ];
  for (const [id, name, args] of cases) {
    const saved = await download(page, id, name);
    assert.ok(saved.equals(native(args)), `${name} is planetview ${args.join(' ')}`);
  }
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('save-png holds the screen as shown', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=5&radius=40&turn=200&paused=1');
  const png = decodePng(await download(page, 'save-png', 'planet-200.png'));
  const screen = await canvasPixels(page, 'screen');
  assert.equal(png.width, 320);
  assert.equal(png.height, 200);
  assert.ok(png.rgba.equals(screen.bytes));
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('the s key saves both files and p the screen, as in planetview live', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=77&radius=12&turn=3&paused=1');
  const expected = makeFiles(site.folder, 77, 12, 20, 0);
  await page.focus('#screen');
  const map = await download(page, () => page.keyboard.press('KeyS'), 'TALU.DAT');
  const gush = await waitForFile(downloads.file(`download-${count}`), 'GUSH.DAT');
  assert.ok(map.equals(expected.map));
  assert.ok(gush.equals(expected.gush));
  const png = decodePng(await download(page, () => page.keyboard.press('KeyP'), 'planet-003.png'));
  assert.ok(png.rgba.equals((await canvasPixels(page, 'screen')).bytes));
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('the s key after a map file is opened saves that map with the gush', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=2&radius=16&paused=1');
  const mine = makeFiles(site.folder, 4321, 16, 20, 0);
  const file = downloads.file('mine.dat');
  writeFileSync(file, mine.map);
  await (await page.$('#open-map')).uploadFile(file);
  await page.waitForFunction(() => planetPage.planet._web_map_given() === 1);
  await page.focus('#screen');
  const map = await download(page, () => page.keyboard.press('KeyS'), 'TALU.DAT');
  const gush = await waitForFile(downloads.file(`download-${count}`), 'GUSH.DAT');
  assert.ok(map.equals(mine.map), 'TALU.DAT is the map opened');
  assert.ok(gush.equals(mine.gush));
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
