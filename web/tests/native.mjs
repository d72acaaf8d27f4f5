// The native tools the page is held to: the files of mapgen and viewgen
// and the pictures of planetview, made in a folder of the test's own.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png.mjs';

export function makeFolder() {
  const path = mkdtempSync(join(tmpdir(), 'planet-web-'));
  return { path, file: (name) => join(path, name), remove: () => rmSync(path, { recursive: true, force: true }) };
}

function run(tool, args, cwd) {
  execFileSync(tool, args, { cwd, stdio: ['ignore', 'ignore', 'inherit'] });
}

// TALU.DAT and GUSH.DAT of seed and view in folder.
export function makeFiles(folder, seed, radius, phi, theta) {
  run(process.env.MAPGEN, ['--seed', String(seed), '-q'], folder.path);
  run(process.env.VIEWGEN, ['--radius', String(radius), '--phi', String(phi), '--theta', String(theta), '-q'],
      folder.path);
  return { map: readFileSync(folder.file('TALU.DAT')), gush: readFileSync(folder.file('GUSH.DAT')) };
}

// planetview COMMAND ... -o picture.png in folder, decoded.
export function planetviewPicture(folder, args) {
  const output = folder.file('picture.png');
  run(process.env.PLANETVIEW, [...args, '-o', output, '-q'], folder.path);
  return decodePng(readFileSync(output));
}

// What planetview dump prints.
export function planetviewDump(folder, args) {
  return execFileSync(process.env.PLANETVIEW, ['dump', ...args], { cwd: folder.path, encoding: 'utf8' });
}

// An X server of the caller's own, for the time use(display) takes. Xvfb
// picks a free display number itself (-displayfd) and writes it once it
// takes clients, so two servers never meet on one number and the start waits
// for no signal that may come before the wait (xvfb-run's start hangs for
// good when Xvfb's "ready" signal arrives before its shell waits for it).
// It does not reset when its last client leaves (-noreset): SDL opens the
// display once to see that it is there and again to use it. The system
// kills the server if the test dies first.
async function withXServer(use) {
  const server = spawn('setpriv', ['--pdeathsig', 'KILL', process.env.XVFB, '-displayfd', '3', '-noreset', '-nolisten',
                                   'tcp', '-screen', '0', '1280x1024x24'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let said = '';
  server.stderr.on('data', (data) => { said += data; });
  const ended = new Promise((resolve) => server.on('close', resolve));
  try {
    const display = await new Promise((resolve, reject) => {
      let number = '';
      server.stdio[3].on('data', (data) => {
        number += data;
        if (number.endsWith('\n'))
          resolve(`:${number.trim()}`);
      });
      ended.then(() => reject(new Error(`Xvfb did not start: ${said}`)));
    });
    return use(display);
  } finally {
    server.kill();
    await ended;
  }
}

// The last frame of planetview live replaying keys, one a frame, in a
// window on an X server of its own.
export function liveReplay(folder, options, keys) {
  return withXServer((display) => {
    const output = folder.file('live.png');
    const args = ['live', ...options, '--keys', keys.join(' '), '--frames', String(keys.length),
                  '--screenshot', output, '--scale', '1'];
    const result = spawnSync(process.env.PLANETVIEW, args, { cwd: folder.path, encoding: 'utf8', timeout: 60000,
                                                            env: { ...process.env, DISPLAY: display, SDL_VIDEODRIVER: 'x11' } });
    if (result.status !== 0)
      throw new Error(`planetview live failed: ${result.stderr}`);
    return decodePng(readFileSync(output));
  });
}

// What planetview prints for a map file that it refuses, without the
// program's name.
export function mapRefusal(folder, name, bytes) {
  writeFileSync(folder.file(name), bytes);
  const result = spawnSync(process.env.PLANETVIEW, ['map', name, '-o', 'map.png'], { cwd: folder.path, encoding: 'utf8' });
  if (result.status === 0)
    throw new Error(`planetview took ${name}`);
  return result.stderr.trim().replace(/^planetview: /, '');
}

// The display's own DOSBox settings, as its tests use them.
const kDosboxConf = fileURLToPath(new URL('../../display/dosbox.conf', import.meta.url));

// DUMP.BIN of "PLANET /DUMP turn" in the machine's own DOSBox, with the
// map and the gush given.
export function nativeDosDump(folder, map, gush, turn) {
  const drive = folder.file('c');
  rmSync(drive, { recursive: true, force: true });
  mkdirSync(drive);
  writeFileSync(join(drive, 'PLANET.COM'), readFileSync(process.env.PLANET_COM));
  writeFileSync(join(drive, 'TALU.DAT'), map);
  writeFileSync(join(drive, 'GUSH.DAT'), gush);
  copyFileSync(kDosboxConf, folder.file('dosbox.conf'));
  const result = spawnSync('timeout', ['-k', '5', '60', process.env.DOSBOX, '-conf', folder.file('dosbox.conf'), '-noconsole',
    '-c', `mount c "${drive}"`, '-c', 'c:', '-c', `PLANET /DUMP ${turn}`, '-c', 'exit'],
    { cwd: folder.path, env: { ...process.env, HOME: folder.path, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  if (result.status !== 0)
    throw new Error(`dosbox ended with status ${result.status}`);
  return readFileSync(join(drive, 'DUMP.BIN'));
}

// The one-line complaint a tool (MAPGEN, VIEWGEN or PLANETVIEW) makes of
// args, without the program's name; it must refuse them.
export function toolRefusal(tool, args) {
  const folder = makeFolder();
  try {
    const result = spawnSync(process.env[tool], args, { cwd: folder.path, encoding: 'utf8', input: '' });
    if (result.status === 0)
      throw new Error(`${tool} took ${args.join(' ')}`);
    return result.stderr.split('\n')[0].replace(/^\w+: /, '');
  } finally {
    folder.remove();
  }
}
