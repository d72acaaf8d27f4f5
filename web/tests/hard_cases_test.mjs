// Every row of the hard-case table through the WebAssembly module: the gush
// of each view and the map of each seed hash to the Linux build's files.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadPlanet } from './planet_module.mjs';
import { readHardCases, sha256, viewNumber } from './hard_cases.mjs';

const planet = await loadPlanet();
const rows = readHardCases();

test('every row of the hard-case table', () => {
  assert.equal(planet.start(0, 48, 20, 0), 1);
  const failed = [];
  for (const row of rows) {
    let bytes;
    if (row.kind === 'seed') {
      assert.equal(planet.setSeed(Number(row.values[0])), 1);
      bytes = planet.mapFile();
    } else {
      const [radius, phi, theta] = row.values.map(viewNumber);
      assert.equal(planet.setView(radius, phi, theta), 1, row.values.join(' '));
      bytes = planet.gushFile();
    }
    if (sha256(bytes) !== row.sha256)
      failed.push(`${row.kind} ${row.values.join(' ')}`);
  }
  assert.deepEqual(failed, []);
  assert.ok(rows.filter((row) => row.nearBound > 0).length >= 300);
});
