// The spin saved from the page is planetview spin's with its defaults for
// the page's map and view: the same frames, pixel for pixel, and the same
// delays, decoded by a pinned GIF decoder; and, where the browser records a
// canvas, a WebM video of it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { allowDownloads, openPage, useSite } from './browser.mjs';
import { makeFiles, makeFolder } from './native.mjs';
import { execFileSync } from 'node:child_process';

const { GifReader } = createRequire(join(process.env.NPM_MODULES, 'node_modules'))('omggif');

const site = useSite();
let downloads;
let count = 0;
before(() => {
  downloads = makeFolder();
});
after(() => {
  downloads?.remove();
});

// What a click on #id downloads as name.
async function download(page, id, name) {
  const downloaded = await allowDownloads(page, downloads.file(`download-${++count}`));
  await page.click(`#${id}`);
  return downloaded(name);
}

// Every frame of a GIF as RGBA, with its delay in hundredths of a second.
function decodeGif(bytes) {
  const reader = new GifReader(new Uint8Array(bytes));
  const frames = [];
  const pixels = new Uint8Array(reader.width * reader.height * 4);
  for (let i = 0; i < reader.numFrames(); ++i) {
    reader.decodeAndBlitFrameRGBA(i, pixels);
    frames.push({ delay: reader.frameInfo(i).delay, pixels: Buffer.from(pixels) });
  }
  return { width: reader.width, height: reader.height, loops: reader.loopCount(), frames };
}

// seed radius phi theta
const cases = [[7, 24, 30, -45], [65535, 64, 20, 0], [0, 4, -90, 359]];

test('save-gif gives the frames and delays of planetview spin', async () => {
  for (const [seed, radius, phi, theta] of cases) {
    const { page, record } = await openPage(site.browser, site.server.origin,
      `#seed=${seed}&radius=${radius}&phi=${phi}&theta=${theta}&turn=99&paused=1`);
    const saved = decodeGif(await download(page, 'save-gif', `planet-${seed}-${radius}-${phi}-${theta}.gif`));
    makeFiles(site.folder, seed, radius, phi, theta);
    execFileSync(process.env.PLANETVIEW, ['spin', '-o', 'spin.gif', '-q'], { cwd: site.folder.path });
    const spin = decodeGif(readFileSync(site.folder.file('spin.gif')));
    const what = `seed ${seed}, view ${radius} ${phi} ${theta}`;
    assert.equal(saved.width, spin.width, what);
    assert.equal(saved.height, spin.height, what);
    assert.equal(saved.width, 2 * radius, what);
    assert.equal(saved.loops, spin.loops, `${what}: loops`);
    assert.equal(saved.frames.length, spin.frames.length, what);
    assert.equal(saved.frames.length, 64, what);
    for (let i = 0; i < spin.frames.length; ++i) {
      assert.equal(saved.frames[i].delay, spin.frames[i].delay, `${what}: frame ${i}'s delay`);
      assert.ok(saved.frames[i].pixels.equals(spin.frames[i].pixels), `${what}: frame ${i}`);
    }
    assert.equal(await page.evaluate(() => planetPage.state().turn), 99, 'the page keeps its turn');
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  }
});

test('save-webm records the spin where the browser can record a canvas', async (t) => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=3&radius=16&paused=1');
  const recordable = await page.evaluate(() => Boolean(window.MediaRecorder
    && MediaRecorder.isTypeSupported('video/webm') && HTMLCanvasElement.prototype.captureStream));
  t.diagnostic(recordable ? 'the browser records a canvas' : 'the browser records no canvas');
  assert.equal(await page.$eval('#save-webm', (button) => button.hidden), !recordable);
  if (recordable) {
    const video = await download(page, 'save-webm', 'planet-3-16-20-0.webm');
    assert.ok(video.length > 100, `${video.length} bytes`);
    assert.ok(video.subarray(0, 4).equals(Buffer.from([0x1a, 0x45, 0xdf, 0xa3])), 'no WebM header');
  }
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});
