// The page never dies: a failure of the module in any of its calls (here a
// real trap inside the WebAssembly code, a read far outside its memory) is
// caught, the message line says what failed, the screen and the controls
// keep the last good view, the module is not called again, and a reload
// button brings the page back.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { canvasPixels, openPage, serveSite, useSite } from './browser.mjs';
import { makeFiles } from './native.mjs';

let files;
const site = useSite(({ folder }) => {
  files = makeFiles(folder, 31, 24, 10, 10);
  writeFileSync(folder.file('mine.dat'), files.map);
});

// The module's function the page calls for an action, made to trap inside
// the module, and the action.
const failures = [
  ['_web_tick', async () => {}],
  ['_web_press', async (page) => {
    await page.focus('#screen');
    await page.keyboard.press('ArrowLeft');
  }],
  ['_web_set_value', async (page) => {
    await page.click('#phi', { clickCount: 3 });
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
  }],
  ['_web_open_map', async (page) => {
    await (await page.$('#open-map')).uploadFile(site.folder.file('mine.dat'));
  }],
  ['_web_open_link', async (page) => {
    await page.evaluate(() => { location.hash = '#seed=1'; });
  }],
];

const kMessage = /^The planet module failed \([^\n]*memory access out of bounds[^\n]*\); the page has stopped: reload it to go on\.$/;

const view = (page) => page.evaluate(() => ({
  fields: ['seed', 'radius', 'phi', 'theta'].map((id) => document.getElementById(id).value),
  viewgen: document.getElementById('viewgen-command').textContent,
  hash: location.hash,
}));

test('a failure of the module in any call stops the page on its last good view, with a reload', async () => {
  for (const [name, act] of failures) {
    const { page, record } = await openPage(site.browser, site.server.origin, '#seed=7&radius=40&phi=10&turn=5&paused=1');
    const before = { view: await view(page), screen: await canvasPixels(page, 'screen') };
    await page.evaluate((fn) => {
      const p = planetPage.planet;
      // A key's name read from far past the module's memory.
      const press = p._web_press;
      const trap = () => press(0x7ff00000, 0);
      p[fn] = trap;
    }, name);
    await act(page);
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 5000 });
    assert.match(await page.$eval('#message', (element) => element.textContent), kMessage, name);
    assert.equal(await page.$eval('#reload', (button) => button.hidden), false, name);
    // Every control but the reload is off.
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('input, select, button')]
      .filter((control) => !control.disabled).map((control) => control.id)), ['reload'], name);
    // Frames go on without the module: the screen stays as it was.
    const calls = await page.evaluate(async () => {
      let count = 0;
      planetPage.planet._web_tick = () => ++count;
      planetPage.planet._web_draw_screen = () => ++count;
      for (let i = 0; i < 5; ++i)
        await new Promise((resolve) => requestAnimationFrame(resolve));
      return count;
    });
    assert.equal(calls, 0, name);
    // The fields as they were, but for what was typed into one.
    const fields = before.view.fields.map((value, i) => (name === '_web_set_value' && i === 2 ? '30' : value));
    assert.deepEqual({ ...(await view(page)), hash: '' }, { ...before.view, fields, hash: '' }, name);
    assert.ok((await canvasPixels(page, 'screen')).bytes.equals(before.screen.bytes), name);
    // The one error on the console is the failure, said by the page.
    assert.equal(record.errors.length, 1, `${name}: ${record.errors}`);
    assert.match(record.errors[0], /memory access out of bounds/);

    await Promise.all([page.waitForNavigation(), page.click('#reload')]);
    await page.waitForFunction(() => document.body.dataset.ready === '1', { timeout: 10000 });
    assert.equal(await page.$eval('#message', (element) => element.textContent), '');
    assert.equal(await page.$eval('#reload', (button) => button.hidden), true);
    await page.close();
  }
});

test('without its module the page says what failed and offers a reload', async () => {
  const bare = await serveSite(process.env.SITE, ['/planet.wasm']);
  try {
    const page = await site.browser.newPage();
    const errors = [];
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    page.on('pageerror', (error) => errors.push(`uncaught: ${error}`));
    await page.goto(`${bare.origin}/#seed=1`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 10000 });
    assert.equal(await page.$eval('#message', (element) => element.textContent),
                 'The planet module failed (planet.wasm: 404 Not Found); the page has stopped: reload it to go on.');
    assert.equal(await page.$eval('#reload', (button) => button.hidden), false);
    assert.ok(!errors.some((error) => error.startsWith('uncaught')), errors.join('\n'));
    await page.close();
  } finally {
    await bare.close();
  }
});
