// What the page's browser tests share: the site served on the loopback
// address by a small static server, headless Chromium driven by
// puppeteer-core, and a record of every request and console message.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { createRequire } from 'node:module';
import { after, before } from 'node:test';
import { makeFolder } from './native.mjs';

// The pinned packages live in the build folder (npm ci there), named by NPM_MODULES.
const puppeteer = createRequire(join(process.env.NPM_MODULES, 'node_modules'))('puppeteer-core');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// Serves site, on port when given (0 for any free one); paths under a
// folder of left are answered 404, as a site without that folder would.
// close() ends every connection, as a network gone down would.
export async function serveSite(site, left = [], port = 0) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (left.some((folder) => path.startsWith(folder))) {
      response.writeHead(404);
      response.end();
      return;
    }
    const file = join(site, path.endsWith('/') ? `${path}index.html` : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { origin, port: server.address().port, close };
}

// The site served and a browser started before a file's tests, with a
// scratch folder, and all three closed after them: the returned object holds
// server, browser and folder once the tests run. prepare(site), if given,
// runs once they are there.
export function useSite(prepare = () => {}) {
  const site = {};
  before(async () => {
    site.server = await serveSite(process.env.SITE);
    site.browser = await launch();
    site.folder = makeFolder();
    await prepare(site);
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.close();
    site.folder?.remove();
  });
  return site;
}

export async function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-default-apps'],
  });
}

// Opens the page at fragment, in viewport when given, and waits until it has
// drawn its first frame. The returned record lists the console's errors and
// every request that left the site's origin.
export async function openPage(browser, origin, fragment = '', viewport = null) {
  const page = await browser.newPage();
  // Set before the page loads: a change of isMobile or hasTouch reloads it.
  if (viewport)
    await page.setViewport(viewport);
  const record = { errors: [], outside: [] };
  page.on('console', (message) => {
    if (message.type() === 'error')
      record.errors.push(message.text());
  });
  page.on('pageerror', (error) => record.errors.push(String(error)));
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(`${origin}/`) && !url.startsWith('blob:') && !url.startsWith('data:'))
      record.outside.push(url);
  });
  await page.goto(`${origin}/${fragment}`, { waitUntil: 'load' });
  await waitForPlanet(page);
  return { page, record };
}

// Waits until the page has drawn the planet once.
export async function waitForPlanet(page) {
  await page.waitForFunction(() => document.body.dataset.ready === '1', { timeout: 10000 });
}

// Lets page save its downloads in the folder path, and returns
// downloaded(name): the bytes of the file name once the browser says that
// its download there has completed, however long a busy machine takes.
export async function allowDownloads(page, path) {
  const session = await page.createCDPSession();
  const names = new Map();
  const completed = new Set();
  let waiting = [];
  session.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
  session.on('Browser.downloadProgress', (event) => {
    if (event.state === 'inProgress')
      return;
    completed.add(`${event.state === 'completed' ? '' : 'not '}${names.get(event.guid)}`);
    for (const wake of waiting)
      wake();
    waiting = [];
  });
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: path, eventsEnabled: true });
  return async (name) => {
    while (!completed.has(name)) {
      if (completed.has(`not ${name}`))
        throw new Error(`the download of ${name} was cancelled`);
      await new Promise((resolve) => waiting.push(resolve));
    }
    return readFileSync(join(path, name));
  };
}

// The backing pixels of a canvas, 4 bytes each.
export async function canvasPixels(page, id) {
  const data = await page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, bytes: Array.from(image.data) };
  }, id);
  return { width: data.width, height: data.height, bytes: Buffer.from(data.bytes) };
}
