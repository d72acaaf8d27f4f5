// The page's wiring: controls, canvases, downloads and the address's
// fragment around the WebAssembly module (planet.js), which holds the run
// and does all the planet's work, as planetview live's core does. Every
// size, range and default comes from the module (sizes() below).

const kFragmentPace = 250;  // ms between fragment updates while spinning

const page = {
  planet: null,
  sizes: null,
  effects: null,
  keys: null,  // KeyboardEvent.key to the name of the live key it presses
  onceKeys: null,  // names of the keys that act once however long held
  mapName: '',
  lastTurn: -1,
  firstFrame: false,
  fragmentAt: 0,
  screen: null,
  map: null,
};

const $ = (id) => document.getElementById(id);
const seconds = () => performance.now() / 1000;

function withString(text, use) {
  const planet = page.planet;
  const size = planet.lengthBytesUTF8(text) + 1;
  const pointer = planet._malloc(size);
  planet.stringToUTF8(text, pointer, size);
  try {
    return use(pointer);
  } finally {
    planet._free(pointer);
  }
}

// The numbers the page works with, as the module has them.
function sizes(p) {
  return {
    screenWidth: p._web_screen_width(), screenHeight: p._web_screen_height(),
    mapWidth: p._web_map_width(), mapHeight: p._web_map_height(), mapFileSize: p._web_map_file_size(),
    minRadius: p._web_min_radius(), maxRadius: p._web_max_radius(), radiusStep: p._web_radius_step(),
    maxAngle: p._web_max_angle(), lastSeed: p._web_last_seed(),
    defaults: { radius: p._web_default_radius(), phi: p._web_default_phi(), theta: p._web_default_theta(), turn: 0 },
  };
}

function effects() {
  return { save: withString('save', (name) => page.planet._web_effect(name)),
           picture: withString('picture', (name) => page.planet._web_effect(name)) };
}

function text(pointer) { return page.planet.UTF8ToString(pointer); }

function say(message) { $('message').textContent = message; }

function state() {
  const p = page.planet;
  return {
    seed: p._web_seed(), radius: p._web_radius(), phi: p._web_phi(), theta: p._web_theta(),
    turn: p._web_turn(), paused: p._web_paused() === 1, mapGiven: p._web_map_given() === 1,
  };
}

// Reads the fragment: each part optional, whole decimal numbers only.
function readFragment() {
  const wanted = {};
  for (const part of location.hash.replace(/^#/, '').split('&')) {
    const [key, value] = part.split('=');
    if (/^-?\d+$/.test(value || ''))
      wanted[key] = Number(value);
  }
  return wanted;
}

function fragmentOf(s) {
  let fragment = `#seed=${s.seed}&radius=${s.radius}&phi=${s.phi}&theta=${s.theta}&turn=${s.turn}`;
  if (s.paused)
    fragment += '&paused=1';
  return fragment;
}

// Keeps the fragment up to date: at once after a change, at most every
// kFragmentPace ms for the turn of a spinning planet.
function writeFragment(now, force) {
  const s = state();
  if (!force && !s.paused && now - page.fragmentAt < kFragmentPace)
    return;
  page.fragmentAt = now;
  const fragment = fragmentOf(s);
  if (location.hash !== fragment)
    history.replaceState(null, '', fragment);
}

// Shows the settled state in the controls and the texts beside them.
function showState() {
  const s = state();
  $('seed').value = s.seed;
  for (const name of ['radius', 'phi', 'theta']) {
    if (document.activeElement !== $(name))
      $(name).value = s[name];
    $(`${name}-slider`).value = s[name];
  }
  $('mapgen-command').textContent = s.mapGiven ? `(the map is ${page.mapName})` : text(page.planet._web_mapgen_command());
  $('viewgen-command').textContent = text(page.planet._web_viewgen_command());
  $('copy-mapgen').disabled = s.mapGiven;
  $('map-source').textContent = s.mapGiven ? page.mapName : '';
  $('cycles').textContent = text(page.planet._web_cycles());
  $('fps').textContent = ['8088', '8086', '80286']
    .map((cpu, i) => `${cpu}: ${page.planet._web_shown_fps(i).toFixed(1)}`).join(', ') + ' frames a second';
  drawScreen();
  drawMap();
  writeFragment(performance.now(), true);
}

function drawScreen() {
  page.lastTurn = page.planet._web_turn();
  const pointer = page.planet._web_draw_screen();
  const { screenWidth: width, screenHeight: height } = page.sizes;
  const pixels = new Uint8ClampedArray(page.planet.HEAPU8.buffer, pointer, width * height * 4);
  page.screen.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
  $('title').textContent = withString(page.mapName, (name) => text(page.planet._web_title(name)));
}

function drawMap() {
  const pointer = page.planet._web_draw_map();
  const { mapWidth: width, mapHeight: height } = page.sizes;
  const pixels = new Uint8ClampedArray(page.planet.HEAPU8.buffer, pointer, width * height * 4);
  page.map.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
}

function frame() {
  const now = seconds();
  const turn = page.planet._web_tick(now);
  if (turn !== page.lastTurn || !page.firstFrame) {
    drawScreen();
    if (!page.firstFrame) {
      page.firstFrame = true;
      performance.mark('planet-first-frame');
      document.body.dataset.ready = '1';
    }
    writeFragment(now * 1000, false);
  }
  requestAnimationFrame(frame);
}

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function saveMap() {
  const bytes = page.planet.HEAPU8.slice(page.planet._web_map_file(), page.planet._web_map_file() + page.sizes.mapFileSize);
  download('TALU.DAT', bytes, 'application/octet-stream');
}

function saveGush() {
  const start = page.planet._web_gush_file();
  download('GUSH.DAT', page.planet.HEAPU8.slice(start, start + page.planet._web_gush_size()), 'application/octet-stream');
}

function savePng() {
  drawScreen();
  $('screen').toBlob((blob) => download(`planet-${String(state().turn).padStart(3, '0')}.png`, blob, 'image/png'), 'image/png');
}

function checked(ok) {
  if (!ok)
    say(text(page.planet._web_error()));
  else
    say('');
  showState();
  return ok;
}

function setSeed(value) {
  const seed = Number(value);
  if (!Number.isInteger(seed) || seed < 0 || seed > page.sizes.lastSeed) {
    say(`the seed is a number from 0 to ${page.sizes.lastSeed}`);
    return;
  }
  page.mapName = '';
  checked(page.planet._web_set_seed(seed) === 1);
}

function setView(radius, phi, theta) {
  checked(page.planet._web_set_view(radius, phi, theta) === 1);
}

function viewFromFields(changed, value) {
  const s = state();
  s[changed] = Math.trunc(Number(value));
  if (!Number.isFinite(s[changed]))
    return;
  setView(s.radius, s.phi, s.theta);
}

// Reads live's key table from the module.
function readKeys() {
  const p = page.planet;
  page.keys = {};
  page.onceKeys = new Set();
  for (let key = 0; key < p._web_key_count(); ++key) {
    const name = text(p._web_key_name(key));
    for (let n = 0, pageKey; (pageKey = text(p._web_key_page_key(key, n))) !== ''; ++n)
      page.keys[pageKey] = name;
    if (p._web_key_once(key) === 1)
      page.onceKeys.add(name);
  }
}

function press(name) {
  const effect = withString(name, (key) => page.planet._web_press(key, seconds()));
  if (effect < 0) {
    say(text(page.planet._web_error()));
    return;
  }
  if (effect === page.effects.save) {
    if (!state().mapGiven)
      saveMap();
    saveGush();
  } else if (effect === page.effects.picture) {
    savePng();
  }
  showState();
}

function onKey(event) {
  const target = event.target;
  if (target instanceof HTMLInputElement && target.type !== 'range' && target.type !== 'file')
    return;
  if (target instanceof HTMLInputElement && target.type === 'range')
    target.blur();
  if (event.ctrlKey || event.altKey || event.metaKey)
    return;
  const name = page.keys[event.key];
  if (!name || (event.repeat && page.onceKeys.has(name)))
    return;
  event.preventDefault();
  press(name);
}

async function openMapFile(file) {
  const bytes = new Uint8Array(await file.slice(0, page.sizes.mapFileSize + 1).arrayBuffer());
  const planet = page.planet;
  const pointer = planet._malloc(Math.max(1, bytes.length));
  planet.HEAPU8.set(bytes, pointer);
  const ok = withString(file.name, (name) => planet._web_open_map(name, pointer, bytes.length)) === 1;
  planet._free(pointer);
  if (ok)
    page.mapName = file.name;
  checked(ok);
}

function copyText(id) {
  const command = $(id).textContent;
  if (navigator.clipboard)
    navigator.clipboard.writeText(command).catch(() => selectText(id));
  else
    selectText(id);
}

function selectText(id) {
  const range = document.createRange();
  range.selectNodeContents($(id));
  getSelection().removeAllRanges();
  getSelection().addRange(range);
}

// The largest whole number of screen pixels a display pixel takes that fits
// the screen's column: most of a wide window, all of a narrow one.
function fitScreen() {
  const wide = matchMedia('(min-width: 60em)').matches;
  const width = wide ? innerWidth * 0.6 : document.body.clientWidth;
  const { screenWidth, screenHeight } = page.sizes;
  const scale = Math.max(1, Math.min(4, Math.floor(width / screenWidth)));
  $('screen').style.width = `${screenWidth * scale}px`;
  $('screen').style.height = `${screenHeight * scale}px`;
}

function wire() {
  $('seed').addEventListener('change', (event) => setSeed(event.target.value));
  $('clock-seed').addEventListener('click', () => setSeed(page.planet._web_clock_seed()));
  for (const name of ['radius', 'phi', 'theta']) {
    $(`${name}-slider`).addEventListener('input', (event) => viewFromFields(name, event.target.value));
    $(name).addEventListener('change', (event) => viewFromFields(name, event.target.value));
  }
  $('save-map').addEventListener('click', saveMap);
  $('save-gush').addEventListener('click', saveGush);
  $('save-png').addEventListener('click', savePng);
  $('copy-mapgen').addEventListener('click', () => copyText('mapgen-command'));
  $('copy-viewgen').addEventListener('click', () => copyText('viewgen-command'));
  $('open-map').addEventListener('change', (event) => {
    if (event.target.files.length > 0)
      openMapFile(event.target.files[0]);
    event.target.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    if (event.dataTransfer.files.length > 0)
      openMapFile(event.dataTransfer.files[0]);
  });
  document.addEventListener('keydown', onKey);
  window.addEventListener('resize', fitScreen);
  window.addEventListener('hashchange', () => {
    if (location.hash !== fragmentOf(state()))
      applyFragment();
  });
}

function applyFragment() {
  const wanted = readFragment();
  const p = page.planet;
  const defaults = page.sizes.defaults;
  const seed = wanted.seed >= 0 && wanted.seed <= page.sizes.lastSeed ? wanted.seed : p._web_clock_seed();
  page.mapName = '';
  const ok = p._web_start(seed, wanted.radius ?? defaults.radius, wanted.phi ?? defaults.phi,
                          wanted.theta ?? defaults.theta) === 1;
  p._web_set_turn(wanted.turn ?? defaults.turn);
  p._web_set_paused(wanted.paused === 1 ? 1 : 0, seconds());
  checked(ok);
}

// The canvases' and controls' sizes and ranges, as the module has them.
function size() {
  const s = page.sizes;
  $('screen').width = s.screenWidth;
  $('screen').height = s.screenHeight;
  $('map').width = s.mapWidth;
  $('map').height = s.mapHeight;
  Object.assign($('seed'), { min: 0, max: s.lastSeed });
  Object.assign($('radius-slider'), { min: s.minRadius, max: s.maxRadius, step: s.radiusStep });
  for (const name of ['phi', 'theta'])
    Object.assign($(`${name}-slider`), { min: -s.maxAngle, max: s.maxAngle });
}

async function start() {
  const wasm = await (await fetch('planet.wasm')).arrayBuffer();
  page.planet = await window.createPlanet({ wasmBinary: wasm });
  page.sizes = sizes(page.planet);
  page.effects = effects();
  readKeys();
  size();
  page.screen = $('screen').getContext('2d');
  page.map = $('map').getContext('2d');
  fitScreen();
  wire();
  applyFragment();
  if (window.planetDos)
    window.planetDos.attach(page);
  else
    $('run-dos').textContent = 'Run on DOS (the emulator is not part of this site)';
  requestAnimationFrame(frame);
  keepOffline();
}

// Keeps the site for visits without the network; a page that cannot (a
// browser without service workers, an address that is not secure) works
// as it did.
function keepOffline() {
  if (!('serviceWorker' in navigator))
    return;
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
}

window.planetPage = page;
start();
