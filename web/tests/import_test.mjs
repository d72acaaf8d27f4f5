// A picture imported in the page, picked or dropped, becomes the map
// through the C++ of planetview import: for an 8-bit PNG of any colour
// type, with or without transparency, gamma or a sea level, the map is
// planetview import's byte for byte; a JPEG or WebP is the import of the
// pixels the browser decodes; a size import refuses gets import's message;
// and a map file dropped is still a map file.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { canvasPixels, openPage, useSite } from './browser.mjs';
import { makeFiles, planetviewPicture } from './native.mjs';
import { encodePng } from './png.mjs';

let files;
const site = useSite(({ folder }) => {
  files = makeFiles(folder, 31, 24, 10, 10);
});

// Heights that make land and sea across the picture, at 0..255.
function height(x, y, width, height) {
  const u = (x / width) * 2 * Math.PI;
  const v = (y / height) * Math.PI;
  const h = 128 + 70 * Math.sin(3 * u) * Math.sin(2 * v) + 40 * Math.cos(5 * u + v) + ((x * 7919 + y * 104729) % 23);
  return Math.max(0, Math.min(255, Math.round(h)));
}

// The samples of a picture of colour type (0 grey, 2 RGB, 3 palette, 4
// grey and alpha, 6 RGBA) whose levels are height(), alphas all over.
function picture(width, heightOf, type) {
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const samples = new Uint8Array(width * heightOf * channels);
  for (let y = 0; y < heightOf; ++y) {
    for (let x = 0; x < width; ++x) {
      const h = height(x, y, width, heightOf);
      const at = (y * width + x) * channels;
      const alpha = (x * 13 + y * 5) % 256;
      if (type === 0 || type === 3)
        samples[at] = h;
      else if (type === 4)
        samples.set([h, alpha], at);
      else
        samples.set([h, (h * 3 + x) % 256, 255 - h, alpha].slice(0, channels), at);
    }
  }
  return samples;
}

// A palette whose entry i is a colour of luma near i, and transparencies.
const kPalette = Array.from({ length: 256 }, (_, i) => [i, Math.min(255, i + 9), Math.max(0, i - 30)]).flat();
const kTransparency = Array.from({ length: 256 }, (_, i) => (i * 37) % 256);
const kGamma = ['gAMA', Buffer.from([0, 0, 0x3A, 0x98])];

// What planetview import writes for the picture file name in the folder.
function importMap(name, args) {
  execFileSync(process.env.PLANETVIEW, ['import', name, ...args, '-o', 'IMPORT.DAT', '-q'], { cwd: site.folder.path });
  return readFileSync(site.folder.file('IMPORT.DAT'));
}

function importRefusal(name, args) {
  const result = spawnSync(process.env.PLANETVIEW, ['import', name, ...args, '-o', 'IMPORT.DAT'],
                           { cwd: site.folder.path, encoding: 'utf8' });
  assert.notEqual(result.status, 0);
  return result.stderr.trim().replace(/^planetview: /, '');
}

const shownMap = (page) => page.evaluate(() => {
  const p = planetPage.planet;
  return Array.from(p.HEAPU8.subarray(p._web_map_file(), p._web_map_file() + 32768));
});
const message = (page) => page.$eval('#message', (element) => element.textContent);

// Sets the import's controls: a sea level (or -1 for none) and stretch.
async function setControls(page, sea, stretch) {
  await page.evaluate((level, stretched) => {
    const set = (id, property, value) => {
      const control = document.getElementById(id);
      if (control[property] === value)
        return;
      control[property] = value;
      control.dispatchEvent(new Event('change', { bubbles: true }));
    };
    if (level >= 0)
      set('sea-level', 'value', String(level));
    set('import-sea', 'checked', level >= 0);
    set('import-stretch', 'checked', stretched);
  }, sea, stretch);
}

// Picks the file name of the folder with input#import-picture and waits
// until the page has taken it or said why not.
async function pick(page, name) {
  await page.evaluate(() => {
    document.getElementById('message').textContent = '';
    planetPage.picture = null;
    planetPage.refused = null;
  });
  await (await page.$('#import-picture')).uploadFile(site.folder.file(name));
  await page.waitForFunction((wanted) => document.getElementById('message').textContent !== '' ||
                                         planetPage.picture?.file.name === wanted, { timeout: 10000 }, name);
}

// name, width, height, colour type, PNG options, sea level, stretch
const pngs = [
  ['grey.png', 512, 256, 0, {}, -1, false],
  ['grey-sea.png', 512, 256, 0, {}, 128, false],
  ['rgb.png', 600, 300, 2, {}, 100, false],
  ['small.png', 2, 1, 2, {}, -1, false],
  ['palette.png', 400, 200, 3, { palette: kPalette }, -1, false],
  ['palette-alpha.png', 258, 129, 3, { palette: kPalette, transparency: kTransparency }, 60, false],
  ['grey-alpha.png', 256, 128, 4, {}, -1, false],
  ['rgba.png', 1000, 500, 6, {}, 200, false],
  ['gamma.png', 640, 320, 2, { extra: [kGamma] }, -1, false],
  ['wide.png', 900, 200, 2, {}, 90, true],
  ['tall.png', 97, 301, 6, {}, -1, true],
];

test('an 8-bit PNG makes planetview import\'s map byte for byte', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=2&paused=1');
  for (const [name, width, heightOf, type, options, sea, stretch] of pngs) {
    writeFileSync(site.folder.file(name), encodePng(width, heightOf, type, picture(width, heightOf, type), options));
    const args = [...(stretch ? ['--stretch'] : []), ...(sea >= 0 ? ['--sea-level', String(sea)] : [])];
    await setControls(page, sea, stretch);
    await pick(page, name);
    assert.equal(await message(page), '', name);
    assert.deepEqual(await shownMap(page), Array.from(importMap(name, args)), name);
    assert.equal(await page.$eval('#mapgen-command', (element) => element.textContent),
                 `planetview import ${name}${args.length > 0 ? ` ${args.join(' ')}` : ''}`);
    assert.equal(await page.$eval('#map-source', (element) => element.textContent), name);
  }
  assert.match(await page.$eval('#title', (title) => title.textContent), /^planetview live: tall\.png, R 48/);
  // The map shown is the one drawn, and the one saved.
  const drawn = planetviewPicture(site.folder, ['map', 'IMPORT.DAT']);
  assert.ok((await canvasPixels(page, 'map')).bytes.equals(drawn.rgba));
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('the sea level classes the picture again, and stretch takes a picture of any shape', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=2&paused=1');
  writeFileSync(site.folder.file('earth.png'), encodePng(512, 256, 2, picture(512, 256, 2)));
  await setControls(page, -1, false);
  await pick(page, 'earth.png');
  for (const sea of [0, 1, 77, 128, 254, 255, -1]) {
    await setControls(page, sea, false);
    assert.deepEqual(await shownMap(page), Array.from(importMap('earth.png', sea >= 0 ? ['--sea-level', String(sea)] : [])),
                     `sea level ${sea}`);
  }

  // Dragged, the sea level classes the map as it goes.
  await setControls(page, 10, false);
  await page.evaluate(() => {
    const slider = document.getElementById('sea-level');
    slider.value = '42';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  });
  assert.deepEqual(await shownMap(page), Array.from(importMap('earth.png', ['--sea-level', '42'])));
  assert.equal(await page.$eval('#sea-level-value', (output) => output.textContent), '42');
  await setControls(page, -1, false);

  // A size import refuses: its message, and the map as it was; stretch
  // ticked then takes the refused picture, and its sea level works on it.
  const before = await shownMap(page);
  writeFileSync(site.folder.file('my picture.png'), encodePng(300, 200, 0, picture(300, 200, 0)));
  await pick(page, 'my picture.png');
  assert.equal(await message(page), importRefusal('my picture.png', []));
  assert.deepEqual(await shownMap(page), before);
  await setControls(page, -1, true);
  await page.waitForFunction(() => planetPage.picture?.file.name === 'my picture.png');
  assert.equal(await message(page), '');
  const stretched = Array.from(importMap('my picture.png', ['--stretch']));
  assert.deepEqual(await shownMap(page), stretched);
  writeFileSync(site.folder.file('dot.png'), encodePng(1, 1, 0, picture(1, 1, 0)));
  await pick(page, 'dot.png');
  assert.equal(await message(page), importRefusal('dot.png', ['--stretch']));
  assert.deepEqual(await shownMap(page), stretched);
  assert.equal(await page.$eval('#mapgen-command', (element) => element.textContent),
               'planetview import \'my picture.png\' --stretch');
  await pick(page, 'my picture.png');
  await setControls(page, 30, true);
  assert.deepEqual(await shownMap(page), Array.from(importMap('my picture.png', ['--stretch', '--sea-level', '30'])));
  assert.equal(await page.$eval('#mapgen-command', (element) => element.textContent),
               'planetview import \'my picture.png\' --stretch --sea-level 30');
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

// Drops a file of bytes with name and type on the page.
async function drop(page, name, bytes, type) {
  await page.evaluate((fileName, content, fileType) => {
    document.getElementById('message').textContent = '';
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], fileName, { type: fileType }));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, Array.from(bytes), type);
  await page.waitForFunction((wanted) => document.getElementById('message').textContent !== '' ||
                                         document.getElementById('map-source').textContent === wanted,
                             { timeout: 10000 }, name);
}

test('a JPEG or WebP dropped is the import of the pixels the browser decodes', async () => {
  const { page, record } = await openPage(site.browser, site.server.origin, '#seed=2&paused=1');
  await setControls(page, 100, false);
  for (const type of ['image/jpeg', 'image/webp']) {
    const bytes = await page.evaluate(async (mime, samples) => {
      const canvas = document.createElement('canvas');
      canvas.width = 512;
      canvas.height = 256;
      const context = canvas.getContext('2d');
      const image = context.createImageData(512, 256);
      for (let i = 0; i < 512 * 256; ++i)
        image.data.set([samples[i], samples[i], samples[i], 255], i * 4);
      context.putImageData(image, 0, 0);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, mime, 0.9));
      return Array.from(new Uint8Array(await blob.arrayBuffer()));
    }, type, Array.from(picture(512, 256, 0)));
    const name = type === 'image/jpeg' ? 'earth.jpg' : 'earth.webp';
    // Without a type the first bytes tell the picture.
    await drop(page, name, bytes, '');
    assert.equal(await message(page), '', name);
    const decoded = await page.evaluate(async (content, fileName) => {
      const { decodePicture } = await import('./page.js');
      const { width, height, rgba } = await decodePicture(new File([new Uint8Array(content)], fileName));
      return { width, height, rgba: Array.from(rgba) };
    }, bytes, name);
    assert.deepEqual([decoded.width, decoded.height], [512, 256]);
    const png = `${name}.png`;
    writeFileSync(site.folder.file(png), encodePng(512, 256, 6, Uint8Array.from(decoded.rgba)));
    assert.deepEqual(await shownMap(page), Array.from(importMap(png, ['--sea-level', '100'])), name);
  }

  // A picture the browser cannot decode is said so, and changes nothing.
  const before = await shownMap(page);
  const whole = encodePng(512, 256, 0, picture(512, 256, 0));
  await drop(page, 'cut.png', whole.subarray(0, 100), 'image/png');
  assert.equal(await message(page), 'cut.png: not a picture this browser decodes');
  assert.deepEqual(await shownMap(page), before);

  // A map file dropped is still a map file.
  await drop(page, 'TALU.DAT', files.map, '');
  assert.equal(await message(page), '');
  assert.deepEqual(await shownMap(page), Array.from(files.map));
  assert.equal(await page.$eval('#mapgen-command', (element) => element.textContent), '(the map is TALU.DAT)');
  assert.deepEqual(record, { errors: [], outside: [] });
  await page.close();
});

test('without an image decoder the canvas gives an opaque PNG\'s map byte for byte', async () => {
  const page = await site.browser.newPage();
  await page.evaluateOnNewDocument(() => { delete window.ImageDecoder; });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${site.server.origin}/#seed=2&paused=1`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  assert.equal(await page.evaluate(() => 'ImageDecoder' in window), false);
  for (const [name, type, options] of [['c-grey.png', 0, {}], ['c-rgb.png', 2, { extra: [kGamma] }],
                                       ['c-palette.png', 3, { palette: kPalette }]]) {
    writeFileSync(site.folder.file(name), encodePng(512, 256, type, picture(512, 256, type), options));
    await setControls(page, 50, false);
    await pick(page, name);
    assert.equal(await message(page), '', name);
    assert.deepEqual(await shownMap(page), Array.from(importMap(name, ['--sea-level', '50'])), name);
  }
  assert.deepEqual(errors, []);
  await page.close();
});
