// The libraries compiled to WebAssembly make the bytes of the native
// mapgen and viewgen: maps for a table of seeds, gushes for a table of
// views with values the dialogue must settle.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadPlanet, nativeFile } from './planet_module.mjs';

const planet = await loadPlanet();

test('maps of seeds', () => {
  assert.equal(planet.start(0, 48, 20, 0), 1);
  for (const seed of [0, 1, 7, 4242, 32767, 32768, 65534, 65535]) {
    assert.equal(planet.setSeed(seed), 1);
    const expected = nativeFile(process.env.MAPGEN, ['--seed', String(seed)]);
    assert.ok(planet.mapFile().equals(expected), `seed ${seed}`);
  }
});

test('a seed outside 0..65535 is refused and leaves the map', () => {
  planet.setSeed(9);
  const before = planet.mapFile();
  for (const seed of [-1, 65536]) {
    assert.equal(planet.setSeed(seed), 0);
    assert.ok(planet.mapFile().equals(before));
  }
});

// radius phi theta, then the view viewgen settles them to.
const views = [
  [4, 0, 0, [4, 0, 0]],
  [64, 359, -359, [64, 359, -359]],
  [48, 20, 0, [48, 20, 0]],
  [3, 10, 10, [32, 10, 10]],
  [0, 0, 0, [32, 0, 0]],
  [-4, 45, 90, [32, 45, 90]],
  [65, 30, -45, [32, 30, -45]],
  [1000, 0, 0, [32, 0, 0]],
  [7, 360, 720, [4, 0, 0]],
  [63, 725, -1000, [60, 5, -280]],
  [30, -361, 100000, [28, -1, 280]],
  [17, 90, -90, [16, 90, -90]],
];

test('gushes of views, settled as viewgen settles them', () => {
  for (const [radius, phi, theta, settled] of views) {
    assert.equal(planet.setView(radius, phi, theta), 1);
    assert.deepEqual(planet.view(), settled);
    const expected = nativeFile(process.env.VIEWGEN, [
      '--radius', String(radius), '--phi', String(phi), '--theta', String(theta)]);
    assert.ok(planet.gushFile().equals(expected), `view ${radius} ${phi} ${theta}`);
  }
});

test('the commands name the settled values', () => {
  planet.setSeed(65535);
  planet.setView(63, 725, -1000);
  assert.equal(planet.text(planet.module._web_mapgen_command()), 'mapgen --seed 65535');
  assert.equal(planet.text(planet.module._web_viewgen_command()), 'viewgen --radius 60 --phi 5 --theta -280');
});
