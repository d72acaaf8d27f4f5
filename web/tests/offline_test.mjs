// The site as an app kept for use without the network: its manifest and the
// icons drawn by planetview, and a service worker that, after one visit,
// opens the page and draws the planet with the server gone, keeps the DOS
// panel's emulator once it has run, and gives way to the worker of a new
// build, dropping the old copy.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { canvasPixels, launch, openPage, serveSite, waitForPlanet } from './browser.mjs';
import { makeFiles, makeFolder, planetviewPicture } from './native.mjs';
import { decodePng } from './png.mjs';

const kStamp = fileURLToPath(new URL('../stamp_worker.cmake', import.meta.url));
const kTemplate = fileURLToPath(new URL('../service-worker.js', import.meta.url));

// A copy of the site of the test's own, so that a test can build it anew.
function copySite(folder) {
  const site = folder.file('site');
  cpSync(process.env.SITE, site, { recursive: true });
  return site;
}

function stamp(site) {
  execFileSync(process.env.CMAKE, [`-DSITE=${site}`, `-DTEMPLATE=${kTemplate}`, '-P', kStamp]);
  return readFileSync(`${site}/service-worker.js`, 'utf8').match(/kVersion = '([0-9a-f]+)'/)[1];
}

// Waits until the page is controlled by the worker of version, and returns
// the caches and what the one of that version holds.
async function controlledBy(page, version) {
  await page.waitForFunction(async (wanted) => {
    const names = await caches.keys();
    return navigator.serviceWorker.controller !== null && names.length === 1 && names[0] === `planet-${wanted}`;
  }, { timeout: 20000 }, version);
  return page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    const files = (await cache.keys()).map((request) => new URL(request.url).pathname).sort();
    return { names, files };
  });
}

async function withBrowser(use) {
  const folder = makeFolder();
  const browser = await launch();
  try {
    await use(browser, folder);
  } finally {
    await browser.close();
    folder.remove();
  }
}

test('the manifest names the app and its icons, planetview discs of a planet of its own', async () => {
  const manifest = JSON.parse(readFileSync(`${process.env.SITE}/manifest.webmanifest`, 'utf8'));
  assert.equal(manifest.short_name, 'Planet');
  assert.equal(manifest.start_url, './');
  assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
  const folder = makeFolder();
  try {
    for (const [icon, radius, scale] of [[manifest.icons[0], 48, 2], [manifest.icons[1], 64, 4]]) {
      makeFiles(folder, 7, radius, 20, 0);
      const disc = planetviewPicture(folder, ['disc', '--scale', String(scale)]);
      const drawn = decodePng(readFileSync(`${process.env.SITE}/${icon.src}`));
      assert.equal(`${drawn.width}x${drawn.height}`, icon.sizes);
      assert.ok(drawn.rgba.equals(disc.rgba), icon.src);
    }
  } finally {
    folder.remove();
  }
  await withBrowser(async (browser) => {
    const server = await serveSite(process.env.SITE);
    try {
      const { page, record } = await openPage(browser, server.origin);
      const client = await page.createCDPSession();
      const { errors, data } = await client.send('Page.getAppManifest');
      assert.deepEqual(errors, []);
      assert.equal(JSON.parse(data).name, manifest.name);
      assert.deepEqual(record, { errors: [], outside: [] });
      await page.close();
    } finally {
      await server.close();
    }
  });
});

test('after one visit the page opens and draws the planet with the server gone', async () => {
  await withBrowser(async (browser, folder) => {
    const site = copySite(folder);
    const version = stamp(site);
    const fragment = '#seed=4242&radius=32&phi=-60&theta=200&turn=1&paused=1';
    const server = await serveSite(site);
    const { page, record } = await openPage(browser, server.origin, fragment);
    const online = await canvasPixels(page, 'screen');
    const kept = await controlledBy(page, version);
    for (const file of ['/', '/index.html', '/page.js', '/planet.js', '/planet.wasm', '/dos/dos.js',
                        '/manifest.webmanifest', '/icons/planet-192.png'])
      assert.ok(kept.files.includes(file), `${file} kept at install`);
    assert.ok(!kept.files.includes('/dos/wdosbox.wasm'), 'the emulator is kept only once used');

    await server.close();
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await waitForPlanet(page);
    const offline = await canvasPixels(page, 'screen');
    assert.ok(offline.bytes.equals(online.bytes), 'the same screen without the network');
    makeFiles(folder, 4242, 32, -60, 200);
    const map = planetviewPicture(folder, ['map', 'TALU.DAT']);
    assert.ok((await canvasPixels(page, 'map')).bytes.equals(map.rgba));
    await page.focus('#screen');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => location.hash), '#seed=4242&radius=32&phi=-60&theta=205&turn=1&paused=1');
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  });
});

// Runs PLANET /DUMP 0 in the DOS panel and returns the dump's length.
async function dumpInPanel(page) {
  return page.evaluate(async () => {
    const ci = await planetDos.run('PLANET /DUMP 0\necho done> DONE.TXT');
    for (let tries = 0; tries < 400; ++tries) {
      const tree = await ci.fsTree();
      if (tree.nodes.some((node) => node.name === 'DONE.TXT')) {
        const length = (await ci.fsReadFile('DUMP.BIN')).length;
        await planetDos.stop();
        return length;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return 0;
  });
}

test('the DOS panel, once run, runs again without the network', async () => {
  await withBrowser(async (browser, folder) => {
    const site = copySite(folder);
    const version = stamp(site);
    const server = await serveSite(site);
    const { page, record } = await openPage(browser, server.origin, '#seed=9&radius=16&paused=1');
    await controlledBy(page, version);
    assert.equal(await dumpInPanel(page), 64000);
    const kept = await controlledBy(page, version);
    for (const file of ['/dos/emulators.js', '/dos/wdosbox.js', '/dos/wdosbox.wasm', '/dos/PLANET.COM'])
      assert.ok(kept.files.includes(file), `${file} kept once used`);

    await server.close();
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await waitForPlanet(page);
    assert.equal(await dumpInPanel(page), 64000);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
  });
});

test('a new build\'s worker replaces the old one and its copy', async () => {
  await withBrowser(async (browser, folder) => {
    const site = copySite(folder);
    const first = stamp(site);
    let server = await serveSite(site);
    const { port } = server;
    const { page, record } = await openPage(browser, server.origin);
    await controlledBy(page, first);
    const style = () => page.evaluate(async () => (await fetch('page.css')).text());
    const before = await style();

    await server.close();
    appendFileSync(`${site}/page.css`, '#title { letter-spacing: 0.01em; }\n');
    const second = stamp(site);
    assert.notEqual(second, first);
    assert.equal(stamp(site), second, 'the same files, the same version');
    server = await serveSite(site, [], port);
    await page.reload({ waitUntil: 'load' });
    const kept = await controlledBy(page, second);
    assert.deepEqual(kept.names, [`planet-${second}`]);
    assert.equal(await style(), `${before}#title { letter-spacing: 0.01em; }\n`);
    await page.reload({ waitUntil: 'load' });
    await waitForPlanet(page);
    assert.match(await page.$eval('link[rel=stylesheet]', (link) => [...link.sheet.cssRules].map((rule) => rule.cssText).join('\n')),
                 /letter-spacing: 0.01em/);
    assert.deepEqual(record, { errors: [], outside: [] });
    await page.close();
    await server.close();
  });
});
