// The page's machine choice: the spin keeps the pace the cost model gives
// the display on that machine, frame by frame, measured in the page over
// several seconds of its own clock, and the choice lives in the fragment.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { openPage, useSite } from './browser.mjs';

const site = useSite();

// Columns the page's turn moves in seconds of its clock, counted at each of
// its animation frames, and the most it moved between two of them beyond
// what the clock gave it: a frame that comes late on a busy machine shows
// the columns due since the last, but a frame on time never more than the
// one or two a refresh. The times are those of the page's ticks, at which
// the turn is the spin's.
function measurePace(page, seconds) {
  return page.evaluate((span) => new Promise((resolve) => {
    const planet = planetPage.planet;
    const model = planet._web_machine_fps();
    let last = planet._web_turn(), lastTick = planetPage.tickSeconds;
    const first = lastTick;
    let columns = 0, most = 0;
    const start = performance.now();
    const step = (now) => {
      const turn = planet._web_turn(), tick = planetPage.tickSeconds;
      const moved = (turn - last + 256) % 256;
      columns += moved;
      most = Math.max(most, moved - Math.floor((tick - lastTick) * model));
      last = turn;
      lastTick = tick;
      if (now - start < span * 1000)
        requestAnimationFrame(step);
      else
        resolve({ columns, most, seconds: tick - first, model });
    };
    requestAnimationFrame(step);
  }), seconds);
}

// machine, radius: the 8088 and the 8086 slower than the refresh, the
// 80286 at one frame a refresh.
const cases = [['8088', 64], ['8086', 64], ['80286', 48], ['8088', 24]];

test('the spin keeps the pace of the chosen machine within 10%', async (t) => {
  for (const [machine, radius] of cases) {
    const { page, record } = await openPage(site.browser, site.server.origin,
      `#seed=3&radius=${radius}&phi=20&theta=0&machine=${machine}`);
    assert.equal(await page.$eval('#machine', (select) => select.value), machine);
    const pace = await measurePace(page, 4);
    const rate = pace.columns / pace.seconds;
    t.diagnostic(`${machine} radius ${radius}: ${pace.columns} columns in ${pace.seconds.toFixed(2)} s, `
      + `${rate.toFixed(2)} a second; the model ${pace.model.toFixed(2)}`);
    assert.ok(pace.model > 0 && pace.model < 70.1, `${machine}: the model's ${pace.model}`);
    assert.ok(Math.abs(rate - pace.model) <= 0.1 * pace.model,
      `${machine} radius ${radius}: ${rate.toFixed(2)} columns a second against the model's ${pace.model.toFixed(2)}`);
    assert.equal(pace.most <= 2, true, `${machine}: ${pace.most} columns more than due in one frame of the page`);
    const figure = await page.$eval('#machine-fps', (span) => span.textContent);
    assert.ok(figure.startsWith(`${pace.model.toFixed(1)} frames a second`), figure);
    assert.match(await page.evaluate(() => location.hash), new RegExp(`&machine=${machine}$`));
    assert.match(await page.$eval('#dos-machine', (p) => p.textContent), /instructions a millisecond/);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('the choice changes the pace and none gives the page its own', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=3&radius=64&phi=20&theta=0');
  assert.equal(await page.$eval('#machine', (select) => select.value), 'none');
  assert.equal(await page.$eval('#machine-fps', (span) => span.textContent), '');
  await page.select('#machine', '8088');
  const slow = await measurePace(page, 3);
  assert.ok(Math.abs(slow.columns / slow.seconds - slow.model) <= 0.1 * slow.model, JSON.stringify(slow));
  assert.match(await page.evaluate(() => location.hash), /&machine=8088$/);
  await page.select('#machine', 'none');
  const own = await measurePace(page, 3);
  assert.ok(Math.abs(own.columns / own.seconds - 70) <= 7, JSON.stringify(own));
  assert.doesNotMatch(await page.evaluate(() => location.hash), /machine/);
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

// The page's fit is viewgen --fit's: the same radius and the same line for
// the view's tilt and turn, and the same complaint for a bad target.
test('the fit gives viewgen --fit\'s radius and line', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=3&radius=8&phi=20&theta=30&paused=1');
  for (const target of ['8088:35', '8086:50', '80286:70', '8088:1']) {
    const line = execFileSync(process.env.VIEWGEN, ['--fit', target, '--phi', '20', '--theta', '30', '-o', '/dev/null'],
      { encoding: 'utf8' }).split('\n')[1];
    const radius = Number(line.match(/radius (\d+)$/)[1]);
    await page.$eval('#fit', (input, value) => { input.value = value; }, target);
    await page.click('#fit-radius');
    assert.equal(await page.$eval('#fit-line', (p) => p.textContent), line, target);
    assert.equal(await page.evaluate(() => planetPage.state().radius), radius, target);
    assert.equal(await page.$eval('#radius', (input) => input.value), String(radius), target);
  }
  await page.$eval('#fit', (input) => { input.value = '8088:0'; });
  await page.click('#fit-radius');
  const refusal = execFileSync('sh', ['-c', '"$0" --fit 8088:0 2>&1 || true', process.env.VIEWGEN], { encoding: 'utf8' });
  assert.equal(`viewgen: ${await page.$eval('#message', (p) => p.textContent)}`, refusal.split('\n')[0]);
  assert.equal(await page.$eval('#fit', (input) => input.getAttribute('aria-invalid')), 'true');
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
