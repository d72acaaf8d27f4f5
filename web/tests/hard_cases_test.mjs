// Every row of the hard-case table through the WebAssembly module, its
// values as text, as the page hands over what is typed and what a link
// holds: the gush of each view and the map of each seed hash to the Linux
// build's files.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadPlanet } from './planet_module.mjs';
import { readHardCases, sha256 } from './hard_cases.mjs';

const planet = await loadPlanet();
const { module } = planet;
const rows = readHardCases();

// Calls f with each text copied into the module's memory, freed after.
function withText(texts, f) {
  const pointers = texts.map((text) => {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    return pointer;
  });
  try {
    return f(...pointers);
  } finally {
    pointers.forEach((pointer) => module._free(pointer));
  }
}

const setValue = (name, text) => withText([name, text], (n, t) => module._web_set_value(n, t));
const openLink = (fragment) => withText([fragment], (f) => module._web_open_link(f, 0));
const describe = (row) => `${row.kind} ${row.values.join(' ')}`;

test('every row typed into the fields', () => {
  assert.equal(planet.start(0, 48, 20, 0), 1);
  const failed = [];
  for (const row of rows) {
    if (row.kind === 'seed') {
      assert.equal(setValue('seed', row.values[0]), 1, describe(row));
    } else {
      for (const [i, name] of ['radius', 'phi', 'theta'].entries())
        assert.equal(setValue(name, row.values[i]), 1, describe(row));
    }
    const bytes = row.kind === 'seed' ? planet.mapFile() : planet.gushFile();
    if (sha256(bytes) !== row.sha256)
      failed.push(describe(row));
  }
  assert.deepEqual(failed, []);
  assert.ok(rows.filter((row) => row.nearBound > 0).length >= 300);
});

test('every row opened by link', () => {
  const failed = [];
  for (const row of rows) {
    const [a, b, c] = row.values;
    const fragment = row.kind === 'seed' ? `#seed=${a}&paused=1` : `#seed=1&radius=${a}&phi=${b}&theta=${c}&paused=1`;
    assert.equal(openLink(fragment), 1, `${describe(row)}: ${planet.text(module._web_error())}`);
    const bytes = row.kind === 'seed' ? planet.mapFile() : planet.gushFile();
    if (sha256(bytes) !== row.sha256)
      failed.push(describe(row));
  }
  assert.deepEqual(failed, []);
});
