// A map file of the user's own, opened with the file picker or dropped on
// the page, is checked as planetview checks one: a bad file gets
// planetview's message and leaves the planet as it was, a good one is shown.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { canvasPixels, openPage, useSite } from './browser.mjs';
import { makeFiles, mapRefusal, planetviewPicture } from './native.mjs';

let files;
const site = useSite(({ folder }) => {
  files = makeFiles(folder, 31, 24, 10, 10);
});

const message = (page) => page.$eval('#message', (element) => element.textContent);

async function pick(page, name, bytes) {
  writeFileSync(site.folder.file(name), bytes);
  const input = await page.$('#open-map');
  await input.uploadFile(site.folder.file(name));
  await page.waitForFunction(() => document.getElementById('message').textContent !== '' ||
                                   planetPage.planet._web_map_given() === 1, { timeout: 5000 });
}

test('bad map files get planetview\'s message and change nothing', async () => {
  const bad = [
    ['short.dat', Buffer.alloc(100, 5)],
    ['empty.dat', Buffer.alloc(0)],
    ['long.dat', Buffer.alloc(40000, 5)],
    ['zero.dat', Buffer.concat([Buffer.alloc(1000, 3), Buffer.alloc(1, 0), Buffer.alloc(31767, 3)])],
    ['high.dat', Buffer.concat([Buffer.alloc(32767, 80), Buffer.alloc(1, 81)])],
    ['GUSH.DAT', files.gush],
  ];
  for (const [name, bytes] of bad) {
    const { page, record } = await openPage(site.browser, site.server.origin, '#seed=2&paused=1');
    const before = await canvasPixels(page, 'map');
    await pick(page, name, bytes);
    assert.equal(await message(page), mapRefusal(site.folder, name, bytes));
    assert.ok((await canvasPixels(page, 'map')).bytes.equals(before.bytes));
    assert.equal(await page.evaluate(() => location.hash), '#seed=2&radius=48&phi=20&theta=0&turn=0&paused=1');
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('a good map file, picked or dropped, is shown and the seed keys leave it', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=2&paused=1');
  await pick(page, 'mine.dat', files.map);
  assert.equal(await message(page), '');
  const expected = planetviewPicture(site.folder, ['map', 'TALU.DAT']);
  assert.ok((await canvasPixels(page, 'map')).bytes.equals(expected.rgba));
  await page.focus('#screen');
  await page.keyboard.press('PageUp');
  assert.ok((await canvasPixels(page, 'map')).bytes.equals(expected.rgba));
  assert.equal(await page.$eval('#map-source', (element) => element.textContent), 'mine.dat');

  await page.evaluate(() => planetPage.planet._web_set_seed(2));
  await page.evaluate(async (bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.dat'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Array.from(files.map));
  await page.waitForFunction(() => planetPage.planet._web_map_given() === 1);
  await page.waitForFunction(() => document.getElementById('map-source').textContent === 'dropped.dat');
  assert.ok((await canvasPixels(page, 'map')).bytes.equals(expected.rgba));
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
