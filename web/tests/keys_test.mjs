// The keys of planetview live work in the page as in the window: a replay
// of keys ends on the same screen as the same replay of planetview live.
// They act while the picture or the page itself has the focus; a focused
// control keeps its own keys.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, openPage, useSite } from './browser.mjs';
import { liveReplay } from './native.mjs';

const site = useSite();

// Replay names to the keys pressed in the page.
const kPress = {
  left: 'ArrowLeft', right: 'ArrowRight', up: 'ArrowUp', down: 'ArrowDown', plus: 'NumpadAdd',
  minus: 'Minus', pageup: 'PageUp', pagedown: 'PageDown', space: 'Space', period: 'Period', comma: 'Comma',
  h: 'KeyH',
};

// Each replay starts paused at turn 0: planetview live pauses in its first
// frame, the page opens paused.
const replays = [
  [1, ['right', 'right', 'up', 'plus', 'plus', 'period', 'period', 'period', 'comma']],
  [65535, ['pageup', 'pageup', 'minus', 'minus', 'minus', 'down', 'left', 'comma', 'comma']],
  [0, ['pagedown', 'plus', 'plus', 'plus', 'plus', 'up', 'up', 'up', 'up', 'right', 'period', 'minus']],
  [7, ['h', 'right', 'h', 'h', 'up']],
];

test('key replays end on the screen of planetview live', async () => {
  for (const [seed, keys] of replays) {
    const { page, record } = await openPage(site.browser, site.server.origin, `#seed=${seed}&turn=0&paused=1`);
    await page.focus('#screen');
    for (const key of keys)
      await page.keyboard.press(kPress[key]);
    const live = await liveReplay(site.folder, ['--seed', String(seed)], ['space', ...keys]);
    const screen = await canvasPixels(page, 'screen');
    assert.ok(screen.bytes.equals(live.rgba), `replay ${keys.join(' ')} from seed ${seed}`);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('keys change the state as live does, and typing in a field is left alone', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=65535&radius=64&phi=355&theta=-355&paused=1');
  await page.focus('#screen');
  for (const key of ['PageUp', 'NumpadAdd', 'Equal', 'ArrowUp', 'ArrowLeft', 'Comma'])
    await page.keyboard.press(key);
  assert.equal(await page.evaluate(() => location.hash), '#seed=0&radius=64&phi=0&theta=0&turn=255&paused=1');
  await page.focus('#phi');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Period');
  assert.equal(await page.evaluate(() => location.hash), '#seed=0&radius=64&phi=0&theta=0&turn=255&paused=1');
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

const kStart = '#seed=7&radius=48&phi=20&theta=0&turn=0&paused=1';

const state = (page) => page.evaluate(() => {
  const p = planetPage.planet;
  return { seed: p._web_seed(), radius: p._web_radius(), phi: p._web_phi(), theta: p._web_theta(),
           turn: p._web_turn(), paused: p._web_paused() };
});

// Where the focus is, a key, and what the live key does to the state.
const acting = [
  ['screen', 'ArrowRight', { theta: 5 }],
  ['screen', 'Space', { paused: 0 }],
  ['screen', 'Comma', { turn: 255 }],
  ['page', 'ArrowUp', { phi: 25 }],
  ['page', 'PageUp', { seed: 8 }],
  ['page', 'NumpadAdd', { radius: 52 }],
  ['page', 'Minus', { radius: 44 }],
];

test('the live keys act while the picture or the page itself has the focus', async () => {
  for (const [focus, key, change] of acting) {
    const { page, record } = await openPage(site.browser, site.server.origin, kStart);
    if (focus === 'screen')
      await page.focus('#screen');
    else
      await page.evaluate(() => document.activeElement.blur());
    const before = await state(page);
    await page.keyboard.press(key);
    const after = await state(page);
    // A planet set spinning moves on at its own pace.
    const moving = change.paused === 0 ? { turn: 0 } : {};
    assert.deepEqual({ ...after, ...moving }, { ...before, ...change, ...moving }, `${key} on the ${focus}`);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

// A focused control, a key, and the value it moves (a slider's own), or
// what the control does instead of the live key.
const keeping = [
  ['phi-slider', 'ArrowRight', 'phi'],
  ['phi-slider', 'ArrowDown', 'phi'],
  ['radius-slider', 'ArrowUp', 'radius'],
  ['radius-slider', 'PageUp', 'radius'],
  ['theta-slider', 'PageDown', 'theta'],
  ['theta-slider', 'ArrowLeft', 'theta'],
  ['clock-seed', 'Space', 'clock'],
  ['clock-seed', 'Enter', 'clock'],
  ['phi', 'Period', 'typed'],
  ['radius', 'NumpadAdd', 'typed'],
  ['seed', 'PageUp', 'nothing'],
  ['theta', 'ArrowLeft', 'nothing'],
  ['seed', 'KeyS', 'typed'],
];

test('a focused control keeps its own keys', async () => {
  for (const [id, key, moved] of keeping) {
    const { page, record } = await openPage(site.browser, site.server.origin, kStart);
    await page.focus(`#${id}`);
    const before = await state(page);
    const field = await page.$eval(`#${id}`, (element) => element.value);
    const clock = Math.floor(Date.now() / 1000);
    await page.keyboard.press(key);
    const after = await state(page);
    const what = `${key} on #${id}`;
    assert.equal(await page.evaluate(() => document.activeElement.id), id, what);
    if (moved === 'clock') {
      // The seconds of the clock from before the key to after it, however
      // long a busy machine took over it.
      const seconds = [];
      for (let time = clock; time <= Math.floor(Date.now() / 1000); ++time)
        seconds.push(time & 0xFFFF);
      assert.ok(seconds.includes(after.seed), `${what}: seed ${after.seed}, clock ${seconds}`);
      assert.deepEqual({ ...after, seed: 0 }, { ...before, seed: 0 }, what);
    } else if (moved === 'typed' || moved === 'nothing') {
      assert.deepEqual(after, before, what);
      const now = await page.$eval(`#${id}`, (element) => element.value);
      assert.equal(now !== field, moved === 'typed', `${what}: the field holds '${now}'`);
    } else {
      const slider = Number(await page.$eval(`#${id}`, (element) => element.value));
      assert.notEqual(after[moved], before[moved], what);
      assert.deepEqual(after, { ...before, [moved]: slider }, what);
    }
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('the pause key stops the spin where it is and starts it again', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=3&radius=20');
  await page.focus('#screen');
  // Frames drawn while the turn is watched: how far it moved in them.
  const movedIn = (frames) => page.evaluate(async (count) => {
    const p = planetPage.planet;
    const first = p._web_turn();
    for (let i = 0; i < count; ++i)
      await new Promise((resolve) => requestAnimationFrame(resolve));
    return (p._web_turn() - first + 256) % 256;
  }, frames);
  await page.waitForFunction(() => planetPage.planet._web_turn() !== 0);
  await page.keyboard.press('Space');
  assert.equal((await state(page)).paused, 1);
  const turn = (await state(page)).turn;
  assert.equal(await movedIn(30), 0);
  assert.equal(await page.evaluate(() => location.hash), `#seed=3&radius=20&phi=20&theta=0&turn=${turn}&paused=1`);
  await page.keyboard.press('Space');
  assert.equal((await state(page)).paused, 0);
  await page.waitForFunction((from) => planetPage.planet._web_turn() !== from, {}, turn);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
