// The keys of planetview live work in the page as in the window: a replay
// of keys ends on the same screen as the same replay of planetview live.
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
    const live = liveReplay(site.folder, ['--seed', String(seed)], ['space', ...keys]);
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
