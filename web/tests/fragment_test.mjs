// The address's fragment sets the state when the page opens, settled as
// viewgen settles a view, and follows the state as it changes; the address
// it holds opens the same planet, view and turn.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, openPage, useSite } from './browser.mjs';

const site = useSite();

const hash = (page) => page.evaluate(() => location.hash);

test('a fragment opens settled and is written back whole', async () => {
  const cases = [
    ['#seed=9&radius=65&phi=725&theta=-1000&turn=300&paused=1', '#seed=9&radius=32&phi=5&theta=-280&turn=44&paused=1'],
    ['#seed=0&paused=1', '#seed=0&radius=48&phi=20&theta=0&turn=0&paused=1'],
    ['#radius=7&phi=-361&turn=-1&paused=1&seed=65535', '#seed=65535&radius=4&phi=-1&theta=0&turn=255&paused=1'],
  ];
  for (const [given, settled] of cases) {
    const { page, record } = await openPage(site.browser, site.server.origin, given);
    assert.equal(await hash(page), settled);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('without a fragment the page starts as planetview live does, the seed from the clock', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin);
  const match = /^#seed=(\d+)&radius=48&phi=20&theta=0&turn=\d+$/.exec(await hash(page));
  assert.ok(match, await hash(page));
  assert.ok(Number(match[1]) <= 65535);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('controls change the fragment, and its address shows the same screen', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=1&turn=9&paused=1');
  await page.$eval('#radius-slider', (slider) => {
    slider.value = '20';
    slider.dispatchEvent(new Event('input'));
  });
  await page.$eval('#theta', (field) => {
    field.value = '400';
    field.dispatchEvent(new Event('change'));
  });
  await page.$eval('#seed', (field) => {
    field.value = '777';
    field.dispatchEvent(new Event('change'));
  });
  const address = await hash(page);
  assert.equal(address, '#seed=777&radius=20&phi=20&theta=40&turn=9&paused=1');
  assert.equal(await page.$eval('#theta', (field) => field.value), '40');
  const shown = await canvasPixels(page, 'screen');
  const again = await openPage(site.browser, site.server.origin, address);
  assert.ok((await canvasPixels(again.page, 'screen')).bytes.equals(shown.bytes));
  assert.deepEqual(record, { errors: [], outside: [] });
  assert.deepEqual(again.record, { errors: [], outside: [] });
  await again.page.close();
  await page.close();
});

test('a seed out of range is refused with a message', async () => {
  const { page } = await openPage(site.browser, site.server.origin, '#seed=4&paused=1');
  await page.$eval('#seed', (field) => {
    field.value = '65536';
    field.dispatchEvent(new Event('change'));
  });
  assert.equal(await page.$eval('#message', (element) => element.textContent), 'the seed is a number from 0 to 65535');
  assert.equal(await hash(page), '#seed=4&radius=48&phi=20&theta=0&turn=0&paused=1');
  await page.close();
});

test('the clock button takes the seed as mapgen takes it from the clock', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=4&paused=1');
  const before = Math.floor(Date.now() / 1000) & 0xFFFF;
  await page.click('#clock-seed');
  const after = Math.floor(Date.now() / 1000) & 0xFFFF;
  const seed = Number(await page.$eval('#seed', (field) => field.value));
  assert.ok(seed === before || seed === after, `seed ${seed}, clock ${before}..${after}`);
  assert.equal(await hash(page), `#seed=${seed}&radius=48&phi=20&theta=0&turn=0&paused=1`);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
