// What is typed in the page's fields reaches the module as text and is read
// as the tools read their options: the seed as mapgen's --seed, the view
// values as viewgen's (any length, signs, reduced and settled); a value
// they refuse gets their message, marks the field and leaves the view.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, openPage, useSite } from './browser.mjs';
import { toolRefusal } from './native.mjs';
import { nativeFile } from './planet_module.mjs';

const site = useSite();
const kStart = '#seed=4&radius=48&phi=20&theta=0&turn=0&paused=1';

// Types text into the field as a person does (the old value selected and
// replaced) and commits it with Enter.
async function type(page, id, text) {
  await page.click(`#${id}`, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

const shown = (page) => page.evaluate(() => ({
  message: document.getElementById('message').textContent,
  mapgen: document.getElementById('mapgen-command').textContent,
  viewgen: document.getElementById('viewgen-command').textContent,
  hash: location.hash,
}));

const files = (page) => page.evaluate(() => {
  const p = planetPage.planet;
  return {
    map: Array.from(p.HEAPU8.subarray(p._web_map_file(), p._web_map_file() + 32768)),
    gush: Array.from(p.HEAPU8.subarray(p._web_gush_file(), p._web_gush_file() + p._web_gush_size())),
  };
});

// field, typed, then the commands shown and the field's settled value.
const settled = [
  ['phi', '9999999999', 'viewgen --radius 48 --phi 279 --theta 0', '279'],
  ['phi', '-0', 'viewgen --radius 48 --phi 0 --theta 0', '0'],
  ['theta', '-100000', 'viewgen --radius 48 --phi 20 --theta -280', '-280'],
  ['theta', '+719', 'viewgen --radius 48 --phi 20 --theta 359', '359'],
  ['radius', '+0063', 'viewgen --radius 60 --phi 20 --theta 0', '60'],
  ['radius', '000000000000000000000000000000044', 'viewgen --radius 44 --phi 20 --theta 0', '44'],
  ['radius', '3', 'viewgen --radius 32 --phi 20 --theta 0', '32'],
  ['seed', '00042', 'mapgen --seed 42', '42'],
  ['seed', '+65535', 'mapgen --seed 65535', '65535'],
];

test('a typed value is read and settled as viewgen and mapgen read and settle it', async () => {
  for (const [field, typed, command, value] of settled) {
    const { page, record } = await openPage(site.browser, site.server.origin, kStart);
    await type(page, field, typed);
    const now = await shown(page);
    assert.equal(now.message, '', `${field} ${typed}`);
    assert.equal(field === 'seed' ? now.mapgen : now.viewgen, command, `${field} ${typed}`);
    assert.equal(await page.$eval(`#${field}`, (element) => element.value), value);
    const made = await files(page);
    if (field === 'seed') {
      assert.ok(Buffer.from(made.map).equals(nativeFile(process.env.MAPGEN, [`--seed=${typed}`])), typed);
    } else {
      const view = { radius: '48', phi: '20', theta: '0', [field]: typed };
      const args = Object.entries(view).map(([name, text]) => `--${name}=${text}`);
      assert.ok(Buffer.from(made.gush).equals(nativeFile(process.env.VIEWGEN, args)), `${field} ${typed}`);
    }
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

// field, typed, and the tool whose message it gets.
const refused = [
  ['phi', '', 'VIEWGEN'],
  ['phi', 'abc', 'VIEWGEN'],
  ['phi', '--5', 'VIEWGEN'],
  ['phi', '\u0663', 'VIEWGEN'],
  ['radius', '3.5', 'VIEWGEN'],
  ['radius', ' 48', 'VIEWGEN'],
  ['theta', '1e3', 'VIEWGEN'],
  ['theta', '0x10', 'VIEWGEN'],
  ['seed', '65536', 'MAPGEN'],
  ['seed', '-1', 'MAPGEN'],
  ['seed', '99999999999999999999', 'MAPGEN'],
  ['seed', 'abc', 'MAPGEN'],
  ['seed', '', 'MAPGEN'],
];

test('a refused value gets its tool\'s message, marks its field and keeps the view', async () => {
  for (const [field, typed, tool] of refused) {
    const { page, record } = await openPage(site.browser, site.server.origin, kStart);
    const before = { shown: await shown(page), screen: await canvasPixels(page, 'screen'), files: await files(page) };
    await type(page, field, typed);
    const now = await shown(page);
    assert.equal(now.message, toolRefusal(tool, [`--${field}=${typed}`]), `${field} '${typed}'`);
    assert.deepEqual({ ...now, message: '' }, { ...before.shown, message: '' });
    assert.ok((await canvasPixels(page, 'screen')).bytes.equals(before.screen.bytes));
    assert.deepEqual(await files(page), before.files);
    assert.equal(await page.$eval(`#${field}`, (element) => element.getAttribute('aria-invalid')), 'true');
    assert.equal(await page.$eval(`#${field}`, (element) => element.value), typed);

    // A good value afterwards clears the message and the mark.
    await type(page, field, field === 'seed' ? '5' : '8');
    assert.equal((await shown(page)).message, '');
    assert.equal(await page.$eval(`#${field}`, (element) => element.getAttribute('aria-invalid')), null);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});
