// The page opened by link at the hard-case table: every cell-bound view in
// one page, and a sample in pages of their own (cell-bound views at every
// radius, views given huge, signed and out-of-range values, the edge
// seeds), each with no console error and its GUSH.DAT or TALU.DAT hashing
// to the table's row, the sample's as the page downloads them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { allowDownloads, openPage, useSite } from './browser.mjs';
import { readHardCases, sha256 } from './hard_cases.mjs';

const site = useSite();
let count = 0;

async function download(page, id, name) {
  const downloaded = await allowDownloads(page, site.folder.file(`download-${++count}`));
  await page.click(`#${id}`);
  return downloaded(name);
}

const rows = readHardCases();
// Every 14th cell-bound view: 24 of them, spread over the radii and tilts.
const views = rows.filter((row) => row.nearBound > 0).filter((row, i) => i % 14 === 0);
// Every third of the views kept for their values.
const valueViews = rows.filter((row) => row.kind === 'view' && row.nearBound < 0).filter((row, i) => i % 3 === 0);
const seeds = rows.filter((row) => row.kind === 'seed' && ['0', '1', '65535'].includes(row.values[0]));

test('cell-bound views opened by link', async () => {
  assert.ok(views.length >= 20);
  await openViews(views);
});

// Every cell-bound view of the table, each opened by a link in one page
// (the user's hashchange), with no console error and the gush the page
// would save hashing to its row.
test('every cell-bound view opened by link', async () => {
  const all = rows.filter((row) => row.nearBound > 0);
  assert.ok(all.length >= 300);
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=1&paused=1');
  for (const row of all) {
    const [radius, phi, theta] = row.values;
    const gush = await page.evaluate((link) => new Promise((resolve) => {
      const planet = window.planetPage.planet;
      const gushBytes = () => {
        const start = planet._web_gush_file();
        resolve(Array.from(planet.HEAPU8.subarray(start, start + planet._web_gush_size())));
      };
      if (location.hash === link)
        return gushBytes();
      addEventListener('hashchange', gushBytes, { once: true });
      location.hash = link;
    }), `#seed=1&radius=${radius}&phi=${phi}&theta=${theta}&paused=1`);
    assert.equal(sha256(Buffer.from(gush)), row.sha256, `view ${row.values.join(' ')}`);
    assert.deepEqual(record.errors, [], `view ${row.values.join(' ')}`);
  }
  assert.equal(await page.$eval('#message', (line) => line.textContent), '');
  assert.deepEqual(record.outside, []);
  await page.close();
});

test('views given values to settle, opened by link', async () => {
  await openViews(valueViews);
});

async function openViews(chosen) {
  for (const row of chosen) {
    const [radius, phi, theta] = row.values;
    const { page, record } = await openPage(site.browser, site.server.origin,
      `#seed=1&radius=${radius}&phi=${phi}&theta=${theta}&paused=1`);
    const gush = await download(page, 'save-gush', 'GUSH.DAT');
    assert.equal(sha256(gush), row.sha256, `view ${row.values.join(' ')}`);
    assert.deepEqual(record.errors, [], `view ${row.values.join(' ')}`);
    assert.deepEqual(record.outside, []);
    await page.close();
  }
}

test('edge seeds opened by link', async () => {
  for (const row of seeds) {
    const { page, record } = await openPage(site.browser, site.server.origin,
      `#seed=${row.values[0]}&radius=48&phi=23&theta=0&paused=1`);
    const map = await download(page, 'save-map', 'TALU.DAT');
    assert.equal(sha256(map), row.sha256, `seed ${row.values[0]}`);
    assert.deepEqual(record.errors, []);
    await page.close();
  }
});
