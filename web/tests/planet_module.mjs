// Loads the site's WebAssembly module in node, the wasm bytes handed over so
// that node 20 needs no fetch, and wraps the calls the tests make.
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const site = process.env.SITE;

export async function loadPlanet() {
  const require = createRequire(import.meta.url);
  const createPlanet = require(join(site, 'planet.js'));
  const module = await createPlanet({ wasmBinary: readFileSync(join(site, 'planet.wasm')) });
  const bytes = (pointer, size) => Buffer.from(module.HEAPU8.subarray(pointer, pointer + size));
  return {
    module,
    start: (seed, radius, phi, theta) => module._web_start(seed, radius, phi, theta),
    setSeed: (seed) => module._web_set_seed(seed),
    setView: (radius, phi, theta) => module._web_set_view(radius, phi, theta),
    mapFile: () => bytes(module._web_map_file(), 32768),
    gushFile: () => bytes(module._web_gush_file(), module._web_gush_size()),
    view: () => [module._web_radius(), module._web_phi(), module._web_theta()],
    text: (pointer) => module.UTF8ToString(pointer),
  };
}

// Runs a native tool in a fresh folder and returns the bytes of the file it
// wrote there.
export function nativeFile(tool, args) {
  const folder = mkdtempSync(join(tmpdir(), 'planet-web-'));
  try {
    const output = join(folder, 'out.dat');
    execFileSync(tool, [...args, '-q', '-o', output], { stdio: ['ignore', 'ignore', 'inherit'] });
    return readFileSync(output);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
