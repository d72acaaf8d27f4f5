// The address's fragment sets the state when the page opens, each part read
// as its tool reads the option of that name and the view settled as viewgen
// settles it, a bad part said in the message line; it follows the state as
// it changes, and only then; the address it holds opens the same planet,
// view and turn.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, openPage, useSite } from './browser.mjs';
import { toolRefusal } from './native.mjs';

const site = useSite();

const hash = (page) => page.evaluate(() => location.hash);

// The link as given, then as the page writes it back: each part read as its
// tool reads the option of that name, the view settled as viewgen settles it.
const linked = [
  ['#seed=9&radius=65&phi=725&theta=-1000&turn=44&paused=1', '#seed=9&radius=32&phi=5&theta=-280&turn=44&paused=1'],
  ['#seed=0&paused=1', '#seed=0&radius=48&phi=20&theta=0&turn=0&paused=1'],
  ['#radius=7&phi=-361&turn=255&paused=1&seed=65535', '#seed=65535&radius=4&phi=-1&theta=0&turn=255&paused=1'],
  ['#seed=00012&phi=9999999999&theta=%2B30&paused=1', '#seed=12&radius=48&phi=279&theta=30&turn=0&paused=1'],
  ['#&seed=1&&radius=+016&paused=0&paused=1&', '#seed=1&radius=16&phi=20&theta=0&turn=0&paused=1'],
];

test('a link opens settled and is written back whole', async () => {
  for (const [given, settled] of linked) {
    const { page, record } = await openPage(site.browser, site.server.origin, given);
    assert.equal(await hash(page), settled);
    assert.equal(await page.$eval('#message', (element) => element.textContent), '');
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

// A link with bad parts, the tool's complaint of each (the tool, its
// arguments) or the page's own words, and what the page shows: the good
// parts taken, the default for each bad one.
const bad = [
  ['#seed=5&phi=abc&paused=1', [['VIEWGEN', ['--phi=abc']]], '#seed=5&radius=48&phi=20&theta=0&turn=0&paused=1'],
  ['#seed=5&radius=&theta=1e3&paused=1', [['VIEWGEN', ['--radius=']], ['VIEWGEN', ['--theta=1e3']]],
   '#seed=5&radius=48&phi=20&theta=0&turn=0&paused=1'],
  ['#seed=5&radius=20&turn=300&paused=1', [['PLANETVIEW', ['disc', '--turn=300', '-o', 'x.png']]],
   '#seed=5&radius=20&phi=20&theta=0&turn=0&paused=1'],
  ['#seed=5&turn=-1&paused=1', [['PLANETVIEW', ['disc', '--turn=-1', '-o', 'x.png']]],
   '#seed=5&radius=48&phi=20&theta=0&turn=0&paused=1'],
  ['#seed=5&phi=a%20b&paused=1', [['VIEWGEN', ['--phi=a b']]], '#seed=5&radius=48&phi=20&theta=0&turn=0&paused=1'],
  ['#seed=5&zoom=2&paused=1', ["unknown part 'zoom=2'"], '#seed=5&radius=48&phi=20&theta=0&turn=0&paused=1'],
  ['#seed=5&paused=yes', ["--paused takes one of 0 1, not 'yes'"], '#seed=5&radius=48&phi=20&theta=0&turn=0'],
];

test('a bad part of a link gets its message, never a silent replacement', async () => {
  for (const [given, faults, shown] of bad) {
    const { page, record } = await openPage(site.browser, site.server.origin, given);
    const words = faults.map((fault) => (typeof fault === 'string' ? fault : toolRefusal(...fault)));
    assert.equal(await page.$eval('#message', (element) => element.textContent), `the link: ${words.join('; ')}`);
    assert.equal(await hash(page), shown, given);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }

  // A seed that is refused keeps the clock's, as a link without one.
  const before = Math.floor(Date.now() / 1000);
  const { page } = await openPage(site.browser, site.server.origin, '#seed=65536&paused=1');
  const after = Math.floor(Date.now() / 1000);
  const seed = Number(/seed=(\d+)/.exec(await hash(page))[1]);
  const clock = Array.from({ length: after - before + 1 }, (unused, i) => (before + i) & 0xFFFF);
  assert.ok(clock.includes(seed), `seed ${seed}, clock ${clock}`);
  assert.equal(await page.$eval('#message', (element) => element.textContent),
               `the link: ${toolRefusal('MAPGEN', ['--seed=65536'])}`);
  await page.close();
});

test('a link edited by the user is taken, a bad part keeping the view on show', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=3&radius=20&phi=30&turn=9&paused=1');
  await page.evaluate(() => { location.hash = '#seed=6&radius=abc&theta=10&turn=12&paused=1'; });
  await page.waitForFunction(() => planetPage.planet._web_seed() === 6);
  assert.equal(await hash(page), '#seed=6&radius=20&phi=20&theta=10&turn=12&paused=1');
  assert.equal(await page.$eval('#message', (element) => element.textContent),
               `the link: ${toolRefusal('VIEWGEN', ['--radius=abc'])}`);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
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

test('the page writes no fragment while the planet spins, and takes the user\'s', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=3&radius=20');
  const written = await page.evaluate(async () => {
    const writes = [];
    const replace = history.replaceState.bind(history);
    history.replaceState = (data, unused, url) => {
      writes.push(url);
      replace(data, unused, url);
    };
    // Twenty frames in which the turn moved.
    const p = planetPage.planet;
    for (let moved = 0, last = p._web_turn(); moved < 20;) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      if (p._web_turn() !== last) {
        ++moved;
        last = p._web_turn();
      }
    }
    return writes;
  });
  assert.deepEqual(written, []);
  assert.equal(await hash(page), '#seed=3&radius=20&phi=20&theta=0&turn=0');

  await page.evaluate(() => { location.hash = '#seed=8&phi=40'; });
  await page.waitForFunction(() => planetPage.planet._web_seed() === 8);
  assert.equal(await hash(page), '#seed=8&radius=48&phi=40&theta=0&turn=0');
  assert.equal(await page.evaluate(() => planetPage.planet._web_paused()), 0);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('the clock button takes the seed as mapgen takes it from the clock', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=4&paused=1');
  const before = Math.floor(Date.now() / 1000);
  await page.click('#clock-seed');
  const after = Math.floor(Date.now() / 1000);
  const seed = Number(await page.$eval('#seed', (field) => field.value));
  const clock = Array.from({ length: after - before + 1 }, (unused, i) => (before + i) & 0xFFFF);
  assert.ok(clock.includes(seed), `seed ${seed}, clock ${before}..${after}`);
  assert.equal(await hash(page), `#seed=${seed}&radius=48&phi=20&theta=0&turn=0&paused=1`);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
