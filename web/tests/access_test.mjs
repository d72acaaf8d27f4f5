// The page holds to WCAG 2.1 at levels A and AA as axe-core audits it, in
// each of its states and at a phone's width; it names what its canvases
// show, reads out the title line only when it changes, names each button
// by what it does, and says what a copy did.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { openPage, useSite } from './browser.mjs';
import { makeFiles } from './native.mjs';
import { encodePng } from './png.mjs';

const kAxe = join(process.env.NPM_MODULES, 'node_modules', 'axe-core', 'axe.min.js');
const kTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const kPhone = { width: 390, height: 844, isMobile: true, hasTouch: true };

let files;
const site = useSite(({ folder }) => {
  files = makeFiles(folder, 31, 24, 10, 10);
});

// Every violation of the audit, whatever its impact, one line each.
async function audit(page) {
  if (!(await page.evaluate(() => 'axe' in window)))
    await page.addScriptTag({ path: kAxe });
  const result = await page.evaluate((tags) => axe.run(document, { runOnly: { type: 'tag', values: tags } }), kTags);
  return result.violations.flatMap((violation) =>
    violation.nodes.map((node) => `${violation.id} (${violation.impact}): ${node.target.join(' ')}: ${node.failureSummary}`));
}

async function pickMap(page, name, bytes) {
  writeFileSync(site.folder.file(name), bytes);
  await (await page.$('#open-map')).uploadFile(site.folder.file(name));
  await page.waitForFunction(() => document.getElementById('message').textContent !== '' ||
                                   planetPage.planet._web_map_given() === 1, { timeout: 5000 });
}

// The page's states, each reached from a fresh page.
const states = [
  ['as opened', async () => {}],
  ['spinning, the keys over the picture', async (page) => {
    await page.focus('#screen');
    await page.keyboard.press('Space');
    await page.keyboard.press('KeyH');
  }],
  ['with a message', async (page) => pickMap(page, 'short.dat', Buffer.alloc(100, 5))],
  ['with a map file of its own', async (page) => pickMap(page, 'mine.dat', files.map)],
  ['with a picture imported at a sea level', async (page) => {
    await page.click('#import-sea');
    writeFileSync(site.folder.file('earth.png'), encodePng(64, 32, 0, new Uint8Array(64 * 32).map((_, i) => i % 251)));
    await (await page.$('#import-picture')).uploadFile(site.folder.file('earth.png'));
    await page.waitForFunction(() => planetPage.picture !== null);
  }],
  ['the estimate open, a command copied', async (page) => {
    await page.click('details summary');
    await page.click('#copy-viewgen');
    await page.waitForFunction(() => document.getElementById('copied').textContent !== '');
  }],
  ['running on DOS', async (page) => {
    await page.click('#run-dos');
    await page.waitForSelector('#dos-screen', { timeout: 20000 });
  }],
];

test('no violation of WCAG 2.1 A or AA, whatever its impact, in any state', async () => {
  for (const viewport of [{ width: 1280, height: 800 }, kPhone]) {
    for (const [name, reach] of states) {
      const { page, record } = await openPage(site.browser, site.server.origin, '#seed=5&paused=1', viewport);
      await reach(page);
      assert.deepEqual(await audit(page), [], `${name}, ${viewport.width} wide`);
      await page.evaluate(() => planetDos.stop());
      assert.deepEqual(record, { errors: [], outside: [] }, name);
      await page.close();
    }
  }
});

const label = (page, id) => page.$eval(`#${id}`, (element) => element.getAttribute('aria-label'));

test('the canvases are named with what they show, and the title line is read out only when it changes', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=5&radius=40&phi=-30&theta=90&paused=1');
  assert.equal(await page.$eval('#screen', (screen) => screen.getAttribute('role')), 'img');
  assert.equal(await label(page, 'screen'),
               'The display\'s screen: the planet of seed 5 at radius 40, tilt (phi) -30 and turn (theta) 90, paused');
  assert.equal(await label(page, 'map'), 'The map of seed 5');
  await page.focus('#screen');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('PageUp');
  await page.keyboard.press('Space');
  assert.equal(await label(page, 'screen'),
               'The display\'s screen: the planet of seed 6 at radius 40, tilt (phi) -30 and turn (theta) 95, spinning');
  assert.equal(await label(page, 'map'), 'The map of seed 6');
  await pickMap(page, 'mine.dat', files.map);
  assert.match(await label(page, 'screen'), /^The display's screen: the planet of the map file mine\.dat at radius 40,/);
  assert.equal(await label(page, 'map'), 'The map of the map file mine.dat');

  assert.equal(await page.$eval('#title', (title) => title.getAttribute('aria-live')), 'polite');
  // Spinning, the screen changes at every frame and the title not once, over
  // the frames of 20 turns, however long a busy machine takes to draw them.
  const changes = await page.evaluate(async () => {
    let count = 0;
    const observer = new MutationObserver((records) => { count += records.length; });
    observer.observe(document.getElementById('title'), { childList: true, characterData: true, subtree: true });
    let turn = planetPage.planet._web_turn();
    for (let moved = 0; moved < 20;) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      if (planetPage.planet._web_turn() !== turn) {
        turn = planetPage.planet._web_turn();
        ++moved;
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
    observer.disconnect();
    return count;
  });
  assert.equal(changes, 0);
  await page.keyboard.press('Space');
  assert.match(await page.$eval('#title', (title) => title.textContent), /\(paused\)$/);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('each button is named by what it does, and a copy says that it copied', async () => {
  const context = await site.browser.createBrowserContext();
  await context.overridePermissions(site.server.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const { page, record } = await openPage(context, site.server.origin, '#seed=5&paused=1');
  const tree = await page.accessibility.snapshot({ interestingOnly: true });
  const buttons = [];
  const walk = (node) => {
    if (node.role === 'button')
      buttons.push(node.name);
    (node.children || []).forEach(walk);
  };
  walk(tree);
  assert.deepEqual(buttons.sort(), [
    'A seed from the clock', 'Copy the mapgen command', 'Copy the viewgen command', 'Fit the radius',
    'Keys on the screen, shown or hidden', 'Larger planet', 'Next seed', 'Go on', 'Import a picture', 'Open a map file',
    'Previous seed', 'Run on DOS', 'Save GUSH.DAT', 'Save TALU.DAT', 'Save the screen as PNG', 'Save the spin as GIF',
    'Save the spin as WebM', 'Smaller planet', 'Step back one column', 'Step on one column',
    'Save the map 2048 wide', 'Save the map 4096 wide', 'Save its heights as 16-bit grey',
    'Save a 1024 poster of the globe',
  ].sort());

  for (const [tool, command] of [['mapgen', 'mapgen --seed 5'], ['viewgen', 'viewgen --radius 48 --phi 20 --theta 0']]) {
    await page.click(`#copy-${tool}`);
    await page.waitForFunction((wanted) => document.getElementById('copied').textContent === wanted, { timeout: 5000 },
                               `Copied the ${tool} command: ${command}`);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), command);
  }
  assert.equal(await page.$eval('#copied', (element) => element.getAttribute('role')), 'status');
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();

  // Where the page may not write to the clipboard, it selects the command
  // and says so.
  const bare = await openPage(site.browser, site.server.origin, '#seed=5&paused=1');
  await bare.page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error('not allowed'));
  });
  await bare.page.click('#copy-mapgen');
  await bare.page.waitForFunction(() => document.getElementById('copied').textContent !== '');
  assert.equal(await bare.page.$eval('#copied', (element) => element.textContent),
               'Selected the mapgen command: copy it with Ctrl+C');
  assert.equal(await bare.page.evaluate(() => getSelection().toString()), 'mapgen --seed 5');
  assert.deepEqual(bare.record, { errors: [], outside: [] });
  await bare.page.close();
  await context.close();
});
