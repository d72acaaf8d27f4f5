// The page for a first visitor at a desktop's width and a phone's: nothing
// scrolls sideways, the screen fits its column in whole pixels where it
// can, and on a touch screen taps, swipes and the display's buttons press
// the same live keys as the keyboard, ending on planetview live's screen.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, openPage, useSite } from './browser.mjs';
import { liveReplay } from './native.mjs';

const site = useSite();

const kPhone = { width: 390, height: 844, isMobile: true, hasTouch: true };

async function openAt(viewport, fragment) {
  const opened = await openPage(site.browser, site.server.origin, fragment, viewport);
  await opened.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return opened;
}

// What the layout gives: the page's width against the window's, where the
// screen and the DOS panel's button stand, and the screen's backing size.
function layout(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const rect = document.getElementById(id).getBoundingClientRect();
      return { left: rect.left, right: rect.right, top: rect.top + scrollY, bottom: rect.bottom + scrollY,
               width: rect.width, height: rect.height };
    };
    const screen = document.getElementById('screen');
    return { scrollWidth: document.documentElement.scrollWidth, clientWidth: document.documentElement.clientWidth,
             innerHeight, screen: box('screen'), column: box('display'), dos: box('run-dos'),
             backing: [screen.width, screen.height] };
  });
}

test('no sideways scrolling, and the screen scaled to fit its column', async () => {
  // width, height, the screen's scale (0 for "fills the column")
  const cases = [[{ width: 1280, height: 800 }, 2], [kPhone, 1], [{ ...kPhone, width: 300, height: 640 }, 0],
                 [{ width: 1920, height: 1080 }, 2], [{ width: 844, height: 390, isMobile: true, hasTouch: true }, 1]];
  for (const [viewport, scale] of cases) {
    for (const fragment of ['#seed=7&paused=1', '#seed=65535&radius=64&phi=-359&theta=-359&turn=255']) {
      const { page, record } = await openAt(viewport, fragment);
      const at = await layout(page);
      const where = `${viewport.width} x ${viewport.height}`;
      assert.ok(at.scrollWidth <= at.clientWidth, `${where}: ${at.scrollWidth} wide in a window of ${at.clientWidth}`);
      assert.deepEqual(at.backing, [320, 200]);
      assert.ok(at.screen.left >= 0 && at.screen.right <= at.column.right + 0.5, `${where}: the screen in its column`);
      const width = scale > 0 ? 320 * scale : at.column.width;
      assert.ok(Math.abs(at.screen.width - width) < 0.5, `${where}: the screen ${at.screen.width} wide, not ${width}`);
      assert.ok(Math.abs(at.screen.height * 320 - at.screen.width * 200) < 1, `${where}: the screen keeps its shape`);
      assert.ok(at.screen.height <= at.innerHeight, `${where}: the whole screen in the window`);
      // The DOS panel follows the display, ahead of the controls.
      assert.ok(at.dos.top > at.screen.bottom, `${where}: run-dos under the screen`);
      assert.ok(await page.evaluate(() => (document.getElementById('dos').compareDocumentPosition(
        document.getElementById('controls')) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0));
      if (viewport.width === 1280)
        assert.ok(at.dos.bottom <= at.innerHeight, 'run-dos in the first screenful');
      assert.deepEqual(record, { errors: [], outside: [] });
      await page.close();
    }
  }
});

test('a first visit says what the files are, what the DOS display is, and what to do', async () => {
  const { page, record } = await openAt(kPhone, '#seed=7&paused=1');
  const about = await page.$eval('#about', (element) => element.textContent.replace(/\s+/g, ' '));
  for (const words of ['TALU.DAT', 'GUSH.DAT', 'PLANET.COM', 'map', 'view', 'DOS display'])
    assert.ok(about.includes(words), `the first lines name ${words}`);
  const steps = await page.$$eval('#steps li', (items) => items.map((item) => item.querySelector('strong').textContent));
  assert.deepEqual(steps, ['Choose', 'See', 'Save', 'Run']);
  await page.click('#to-dos');
  await page.waitForFunction(() => {
    const rect = document.getElementById('run-dos').getBoundingClientRect();
    return rect.top >= 0 && rect.bottom <= innerHeight;
  });
  // The link to the panel leaves the planet and its fragment as they were.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'run-dos');
  assert.equal(await hash(page), '#seed=7&radius=48&phi=20&theta=0&turn=0&paused=1');
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

const hash = (page) => page.evaluate(() => location.hash);

// The centre of the screen, in the window.
async function centre(page) {
  return page.$eval('#screen', (screen) => {
    screen.scrollIntoView({ block: 'center' });
    const rect = screen.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  });
}

// A finger put down at the screen's centre, moved by dx, dy in steps of
// 8 pixels, and lifted.
async function swipe(page, dx, dy) {
  const { x, y } = await centre(page);
  await page.touchscreen.touchStart(x, y);
  const steps = Math.ceil(Math.max(Math.abs(dx), Math.abs(dy)) / 8);
  for (let i = 1; i <= steps; ++i)
    await page.touchscreen.touchMove(x + (dx * i) / steps, y + (dy * i) / steps);
  await page.touchscreen.touchEnd();
}

test('a tap on the planet pauses it and goes on', async () => {
  const { page, record } = await openAt(kPhone, '#seed=3&turn=0');
  const paused = () => page.evaluate(() => planetPage.planet._web_paused() === 1);
  assert.equal(await paused(), false);
  const { x, y } = await centre(page);
  await page.touchscreen.tap(x, y);
  assert.equal(await paused(), true);
  assert.match(await hash(page), /&paused=1$/);
  assert.equal(await page.$eval('#key-pause', (button) => button.textContent), 'Go on');
  const turn = await page.evaluate(() => planetPage.planet._web_turn());
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await page.evaluate(() => planetPage.planet._web_turn()), turn, 'paused, the turn stays');
  await page.touchscreen.tap(x, y);
  assert.equal(await paused(), false);
  assert.equal(await page.$eval('#key-pause', (button) => button.textContent), 'Pause');
  // A touch that moves a little is still a tap; a second finger is no gesture.
  await page.touchscreen.touchStart(x, y);
  await page.touchscreen.touchMove(x + 4, y - 3);
  await page.touchscreen.touchEnd();
  assert.equal(await paused(), true);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('swipes turn and tilt by the arrow keys, one for each 24 pixels', async () => {
  const { page, record } = await openAt(kPhone, '#seed=3&radius=40&phi=0&theta=0&turn=9&paused=1');
  // dx, dy, the fragment's phi and theta after it
  const swipes = [
    [-100, 0, 0, -20], [60, 5, 0, -10], [14, 0, 0, -5], [-3, 50, -10, -5], [0, -130, 15, -5], [30, -40, 20, -5],
  ];
  for (const [dx, dy, phi, theta] of swipes) {
    await swipe(page, dx, dy);
    assert.equal(await hash(page), `#seed=3&radius=40&phi=${phi}&theta=${theta}&turn=9&paused=1`, `swipe ${dx}, ${dy}`);
  }
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('touches and the display\'s buttons end on the screen of planetview live', async () => {
  const { page, record } = await openAt(kPhone, '#seed=12&turn=0&paused=1');
  const gestures = [
    [() => swipe(page, -50, 0), ['left', 'left']],
    [() => swipe(page, 0, -30), ['up']],
    [() => swipe(page, 15, 2), ['right']],
    [() => page.tap('#key-larger'), ['plus']],
    [() => page.tap('#key-larger'), ['plus']],
    [() => page.tap('#key-on'), ['period']],
    [() => page.tap('#key-on'), ['period']],
    [() => page.tap('#key-back'), ['comma']],
    [() => page.tap('#key-smaller'), ['minus']],
    [() => page.tap('#key-next'), ['pageup']],
    [() => page.tap('#key-next'), ['pageup']],
    [() => page.tap('#key-previous'), ['pagedown']],
    [() => page.tap('#key-help'), ['h']],
  ];
  const keys = [];
  for (const [gesture, pressed] of gestures) {
    await gesture();
    keys.push(...pressed);
  }
  const live = await liveReplay(site.folder, ['--seed', '12'], ['space', ...keys]);
  assert.ok((await canvasPixels(page, 'screen')).bytes.equals(live.rgba), keys.join(' '));
  assert.equal(await hash(page), '#seed=13&radius=52&phi=25&theta=-5&turn=1&paused=1');
  await page.tap('#key-pause');
  assert.equal(await page.evaluate(() => planetPage.planet._web_paused()), 0);

  if (process.env.PHONE_SCREENSHOT) {
    const shot = await openAt(kPhone, '#seed=7&radius=48&phi=20&theta=0&turn=40&paused=1');
    await shot.page.screenshot({ path: process.env.PHONE_SCREENSHOT });
    await shot.page.close();
  }
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
