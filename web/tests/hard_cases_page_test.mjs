// The page opened by link at a sample of the hard-case table: cell-bound
// views at every radius, views given huge, signed and out-of-range values,
// and the edge seeds, each with no console error and its GUSH.DAT or
// TALU.DAT download hashing to the table's row.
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
