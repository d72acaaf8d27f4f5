// The page's screen at paused turns holds the pixels of planetview disc of
// the same files, the disc's box centred on the 320 x 200 screen and the
// rest the background; its map canvas those of planetview map.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, openPage, serveSite, useSite } from './browser.mjs';
import { makeFiles, planetviewPicture } from './native.mjs';

// seed radius phi theta turn
const cases = [
  [0, 48, 20, 0, 0],
  [65535, 4, 0, 0, 255],
  [7, 64, 350, -359, 128],
  [4242, 32, -60, 200, 1],
  [101, 60, 45, 90, 77],
];

const site = useSite();

function screenOf(disc, radius) {
  const screen = Buffer.alloc(320 * 200 * 4);
  const background = disc.rgba.subarray(0, 4);
  for (let i = 0; i < 320 * 200; ++i)
    screen.set(background, i * 4);
  const side = 2 * radius;
  for (let y = 0; y < side; ++y) {
    const row = disc.rgba.subarray(y * side * 4, (y + 1) * side * 4);
    screen.set(row, ((100 - radius + y) * 320 + 160 - radius) * 4);
  }
  return screen;
}

test('paused turns show planetview disc, and the map canvas planetview map', async () => {
  for (const [seed, radius, phi, theta, turn] of cases) {
    const fragment = `#seed=${seed}&radius=${radius}&phi=${phi}&theta=${theta}&turn=${turn}&paused=1`;
    const { page, record } = await openPage(site.browser, site.server.origin, fragment);
    makeFiles(site.folder, seed, radius, phi, theta);
    const disc = planetviewPicture(site.folder, ['disc', 'TALU.DAT', 'GUSH.DAT', '--turn', String(turn)]);
    assert.equal(disc.width, 2 * radius);
    const screen = await canvasPixels(page, 'screen');
    assert.equal(screen.width, 320);
    assert.equal(screen.height, 200);
    assert.ok(screen.bytes.equals(screenOf(disc, radius)), `screen of ${fragment}`);

    const map = await canvasPixels(page, 'map');
    const expected = planetviewPicture(site.folder, ['map', 'TALU.DAT']);
    assert.equal(map.width, 256);
    assert.equal(map.height, 128);
    assert.ok(map.bytes.equals(expected.rgba), `map of seed ${seed}`);

    if (process.env.SCREENSHOT && seed === 0) {
      await page.setViewport({ width: 1280, height: 800 });
      await page.evaluate(() => window.dispatchEvent(new Event("resize")));
      await page.screenshot({ path: process.env.SCREENSHOT });
    }
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('a spinning planet moves on at 70 columns a second', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=3&turn=0');
  // The turn moves at each frame the page draws, to the clock's turn at the
  // frame's tick: the columns between two ticks are the clock's, however
  // late a busy machine draws the frames.
  const { moved, seconds } = await page.evaluate(async () => {
    const start = planetPage.tickSeconds;
    const first = planetPage.planet._web_turn();
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const second = planetPage.planet._web_turn();
    return { moved: (second - first + 256) % 256, seconds: planetPage.tickSeconds - start };
  });
  const due = 70 * seconds;
  assert.ok(seconds > 0 && Math.abs(moved - due) <= 1, `moved ${moved} columns in ${seconds} s`);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('without the DOS site.folder the page works and run-dos says so', async () => {
  const bare = await serveSite(process.env.SITE, ['/dos/']);
  try {
    const { page, record } = await openPage(site.browser, bare.origin, '#seed=0&turn=0&paused=1');
    assert.equal(await page.$eval('#run-dos', (button) => button.disabled), true);
    assert.match(await page.$eval('#run-dos', (button) => button.textContent), /not part of this site/);
    makeFiles(site.folder, 0, 48, 20, 0);
    const disc = planetviewPicture(site.folder, ['disc', 'TALU.DAT', 'GUSH.DAT']);
    assert.ok((await canvasPixels(page, 'screen')).bytes.equals(screenOf(disc, 48)));
    // The one error: the missing site.folder's script, answered 404.
    assert.equal(record.errors.length, 1);
    assert.match(record.errors[0], /404/);
    assert.deepEqual(record.outside, []);
    await page.close();
  } finally {
    await bare.close();
  }
});
