// The DOS panel runs PLANET.COM in DOSBox compiled to WebAssembly with the
// page's files: "PLANET /DUMP n" there writes the 64000 bytes it writes in
// the machine's own DOSBox, and the planet spins and takes the keys.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, serveSite, useSite } from './browser.mjs';
import { makeFiles, nativeDosDump } from './native.mjs';

const site = useSite();

// Runs commands in the panel's DOSBox and returns file once DONE.TXT says
// they have run.
async function runInPanel(page, commands, file) {
  const bytes = await page.evaluate(async (script, name) => {
    const ci = await planetDos.run(`${script}\necho done> DONE.TXT`);
    for (let tries = 0; tries < 400; ++tries) {
      const tree = await ci.fsTree();
      if (tree.nodes.some((node) => node.name === 'DONE.TXT'))
        return Array.from(await ci.fsReadFile(name));
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return null;
  }, commands, file);
  assert.ok(bytes, `no ${file} from ${commands}`);
  return Buffer.from(bytes);
}

// seed radius phi theta turn
const cases = [
  [101, 4, 0, 0, 0],
  [104, 32, -60, 200, 255],
  [106, 64, 350, -359, 17],
];

test('PLANET /DUMP n gives the bytes of the native DOSBox', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin);
  for (const [seed, radius, phi, theta, turn] of cases) {
    await page.evaluate((s, r, p, t) => {
      planetPage.planet._web_start(s, r, p, t);
    }, seed, radius, phi, theta);
    const files = makeFiles(site.folder, seed, radius, phi, theta);
    const dump = await runInPanel(page, `PLANET /DUMP ${turn}`, 'DUMP.BIN');
    assert.equal(dump.length, 64000);
    assert.ok(dump.equals(nativeDosDump(site.folder, files.map, files.gush, turn)), `seed ${seed} turn ${turn}`);
  }
  await page.evaluate(() => planetDos.stop());
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

// The emulator's own clock, in the page: frames counts the screens it has
// shown since the count began (it sends a frame only when the screen
// changes), and run(cycles) resolves once it has run that many cycles more.
// Its answers come in order with its frames and after the keys sent before
// them, so a count read after run() holds every frame of those cycles,
// however slowly a busy machine runs them.
const countFrames = (page) => page.evaluate(() => {
  const count = { frames: 0 };
  planetDos.ci.events().onFrame(() => { ++count.frames; });
  const cycles = async () => (await planetDos.ci.asyncifyStats()).cycles;
  count.run = async (more) => {
    const until = (await cycles()) + more;
    while ((await cycles()) < until)
      await new Promise((resolve) => setTimeout(resolve, 50));
  };
  window.dosCount = count;
});

test('run-dos spins the planet, and Space reaches PLANET.COM', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=8&radius=40');
  assert.equal(await page.$eval('#run-dos', (button) => button.disabled), false);
  await page.click('#run-dos');
  await planetShown(page);
  await countFrames(page);
  await page.waitForFunction(() => dosCount.frames >= 3, { timeout: 30000 });
  await page.focus('#dos-screen');
  await page.keyboard.press('Space');
  // PLANET.COM takes the key by its next frame, and a frame takes far fewer
  // than these cycles however many the emulator gives a millisecond.
  const frames = () => page.evaluate(async () => {
    await dosCount.run(5e8);
    return dosCount.frames;
  });
  const paused = await frames();
  assert.equal(await frames(), paused, 'Space pauses it');
  await page.evaluate(() => planetDos.stop());
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

// A link with dos=1 opens the panel at once, on the page's frame: paused at
// turn 77, PLANET.COM's first frame is the screen canvas's, pixel for pixel
// (the DAC's six bits a colour widened by the emulator, within 3).
test('dos=1 starts PLANET.COM on the page\'s frame', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin,
    '#seed=8&radius=40&phi=20&theta=10&turn=77&paused=1&machine=8086&dos=1');
  await page.waitForFunction(() => planetDos.ci !== null, { timeout: 20000 });
  const compared = await page.evaluate(async () => {
    const canvas = document.getElementById('screen');
    const want = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let worst = -1, width = 0, height = 0;
    for (let tries = 0; tries < 300; ++tries) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      let image;
      try {
        image = await planetDos.ci.screenshot();
      } catch {
        continue;
      }
      width = image.width;
      height = image.height;
      if (width !== canvas.width || height !== canvas.height)
        continue;
      worst = 0;
      for (let i = 0; i < want.length; ++i) {
        if (i % 4 !== 3)
          worst = Math.max(worst, Math.abs(image.data[i] - want[i]));
      }
      if (worst <= 3)
        break;
    }
    return { worst, width, height };
  });
  assert.equal(`${compared.width}x${compared.height}`, '320x200');
  assert.ok(compared.worst >= 0 && compared.worst <= 3, `the DOS screen differs by ${compared.worst}`);
  assert.equal(await page.evaluate(() => planetPage.state().turn), 77, 'the page stays paused');
  await page.evaluate(() => planetDos.stop());
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

// The canvas's box on the page, and whether it lies within the panel's section.
const box = (page) => page.evaluate(() => {
  const canvas = document.getElementById('dos-screen').getBoundingClientRect();
  const section = document.getElementById('dos').getBoundingClientRect();
  return {
    width: canvas.width, height: canvas.height,
    inside: canvas.left >= section.left && canvas.right <= section.right &&
            canvas.top >= section.top && canvas.bottom <= section.bottom,
  };
});

// PLANET.COM's picture is up once the emulator shows its 320 x 200 frames.
const planetShown = (page) => page.waitForFunction(
  () => planetDos.ci !== null && planetDos.canvas.width === 320 && planetDos.canvas.height === 200,
  { timeout: 30000 });

test('after PLANET.COM ends the panel keeps its box and offers a run again', async () => {
  for (const key of ['KeyQ', 'Escape']) {
    const { page, record } = await openPage(site.browser, site.server.origin, '#seed=8&radius=40');
    await page.click('#run-dos');
    await planetShown(page);
    const spinning = await box(page);
    assert.ok(spinning.inside, `${key}: ${JSON.stringify(spinning)}`);
    await page.focus('#dos-screen');
    await page.keyboard.press(key);
    await page.waitForSelector('#dos-again', { timeout: 30000 });
    assert.equal(await page.evaluate(() => planetDos.ci), null, 'the emulator is stopped');
    assert.equal(await page.$eval('#dos-note', (note) => note.textContent), 'PLANET.COM has ended. Run it again');
    assert.deepEqual(await box(page), spinning, `${key}: the box after the end`);

    await page.click('#dos-again');
    await page.waitForFunction(() => document.getElementById('dos-again') === null);
    await planetShown(page);
    assert.deepEqual(await box(page), spinning, `${key}: the box of the run again`);
    await page.evaluate(() => planetDos.stop());
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('an emulator that cannot start is said in the panel, and the page goes on', async () => {
  const bare = await serveSite(process.env.SITE, ['/dos/emulators.js']);
  try {
    const { page, record } = await openPage(site.browser, bare.origin, '#seed=8&radius=40&paused=1');
    await page.click('#run-dos');
    await page.waitForSelector('#dos-note');
    assert.equal(await page.$eval('#dos-note', (note) => note.textContent),
                 'The DOS emulator could not run (cannot load dos/emulators.js).');
    await page.focus('#screen');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => planetPage.planet._web_phi()), 25);
    // The one error: the missing script, answered 404.
    assert.equal(record.errors.length, 1, record.errors.join('\n'));
    assert.match(record.errors[0], /404/);
    await page.close();
  } finally {
    await bare.close();
  }
});

// On a machine, the panel's DOSBox runs at cycles that bring PLANET.COM's
// frames a second near the cost model's: the frames the emulator shows,
// counted over six seconds of its own clock once the planet spins (at a
// fixed number of cycles a millisecond, its cycles are its time), within 10%.
test('the DOS panel on a machine shows about its frames a second', async (t) => {
  for (const [machine, radius] of [['8088', 64], ['8086', 48]]) {
    const { page, record } = await openPage(site.browser, site.server.origin,
      `#seed=3&radius=${radius}&phi=0&theta=0&machine=${machine}&dos=1`);
    await planetShown(page);
    await countFrames(page);
    const pace = await page.evaluate(async (name) => {
      const perMs = planetPage.dosCycles(name);
      await dosCount.run(perMs * 1000);
      const from = dosCount.frames;
      await dosCount.run(perMs * 6000);
      return { frames: dosCount.frames - from, seconds: 6, model: planetPage.planet._web_machine_fps() };
    }, machine);
    const rate = pace.frames / pace.seconds;
    t.diagnostic(`${machine} radius ${radius}: ${rate.toFixed(2)} frames a second, the model ${pace.model.toFixed(2)}`);
    assert.ok(Math.abs(rate - pace.model) <= 0.1 * pace.model,
      `${machine} radius ${radius}: ${rate.toFixed(2)} frames a second against ${pace.model.toFixed(2)}`);
    await page.evaluate(() => planetDos.stop());
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});
