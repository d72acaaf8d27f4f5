// The page's wiring: controls, canvases, downloads and the address's
// fragment around the WebAssembly module (planet.js), which holds the run
// and does all the planet's work, as planetview live's core does. Every
// size, range and default comes from the module (sizes() below), and every
// value typed or linked goes to it as text, read by the tools' own rules.
// Any failure of the module stops the page on its last good view with a
// line saying what failed and a reload button (guard() below).

// A swipe on the screen presses an arrow key for each kSwipeStep CSS
// pixels it goes; a touch that goes less than kTapSlop is a tap.
const kSwipeStep = 24;
const kTapSlop = 10;
// A picture goes to the module in strips of about this many bytes.
const kStripBytes = 1 << 22;
// The pictures known by their first bytes, for files that come without a type.
const kSignatures = [
  ['image/png', [0x89, 0x50, 0x4E, 0x47]], ['image/jpeg', [0xFF, 0xD8, 0xFF]], ['image/gif', [0x47, 0x49, 0x46, 0x38]],
  ['image/webp', [0x52, 0x49, 0x46, 0x46, -1, -1, -1, -1, 0x57, 0x45, 0x42, 0x50]], ['image/bmp', [0x42, 0x4D]],
];

const page = {
  planet: null,
  sizes: null,
  effects: null,
  keys: null,  // KeyboardEvent.key to the name of the live key it presses
  onceKeys: null,  // names of the keys that act once however long held
  mapName: '',
  picture: null,  // the picture the map was imported from: its file, stretch and import's command
  refused: null,  // the last picture import refused for its size, which stretch may take
  lastTurn: -1,
  tickSeconds: 0,  // the time of the last tick, in seconds: the turn is the spin's at that time
  firstFrame: false,
  failed: false,
  screen: null,
  map: null,
};

// The machines of the cost model by the names the page and the fragment
// use, in the module's order; 'none' is the page's own pace.
const kMachines = ['8088', '8086', '80286'];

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
    maxAngle: p._web_max_angle(),
    defaults: { radius: p._web_default_radius(), phi: p._web_default_phi(), theta: p._web_default_theta() },
  };
}

function effects() {
  return { save: withString('save', (name) => page.planet._web_effect(name)),
           picture: withString('picture', (name) => page.planet._web_effect(name)) };
}

function text(pointer) { return page.planet.UTF8ToString(pointer); }

function say(message) { $('message').textContent = message; }

// Stops the page after a failure of the module (an abort, a trap, a thrown
// exception): nothing calls the module again, the screen and the controls
// keep the last good view, and the message line says what failed.
function fail(error) {
  if (page.failed)
    return;
  page.failed = true;
  const what = error instanceof Error ? error.message : String(error);
  console.error(error);
  say(`The planet module failed (${what.split('\n')[0]}); the page has stopped: reload it to go on.`);
  $('reload').hidden = false;
  for (const control of document.querySelectorAll('input, select, button:not(#reload)'))
    control.disabled = true;
}

// Runs an action of the page's unless it has failed, and takes any error
// from it (or, for an async action, its rejection) as the module's failure.
function guard(action) {
  return (...args) => {
    if (page.failed)
      return undefined;
    try {
      const result = action(...args);
      if (result instanceof Promise)
        result.catch(fail);
      return result;
    } catch (error) {
      fail(error);
      return undefined;
    }
  };
}

function state() {
  const p = page.planet;
  return {
    seed: p._web_seed(), radius: p._web_radius(), phi: p._web_phi(), theta: p._web_theta(),
    turn: p._web_turn(), paused: p._web_paused() === 1, mapGiven: p._web_map_given() === 1,
    machine: p._web_machine() < 0 ? 'none' : kMachines[p._web_machine()],
  };
}

function fragmentOf(s) {
  let fragment = `#seed=${s.seed}&radius=${s.radius}&phi=${s.phi}&theta=${s.theta}&turn=${s.turn}`;
  if (s.paused)
    fragment += '&paused=1';
  if (s.machine !== 'none')
    fragment += `&machine=${s.machine}`;
  return fragment;
}

// The fragment follows the state when it changes, and only then: never
// from the spin's frames, so that an edit of the address is not overwritten
// while the planet spins.
function writeFragment() {
  const fragment = fragmentOf(state());
  if (location.hash !== fragment)
    history.replaceState(null, '', fragment);
}

// Shows the settled state in the controls and the texts beside them.
function showState() {
  const s = state();
  for (const name of ['seed', 'radius', 'phi', 'theta']) {
    $(name).value = s[name];
    $(name).removeAttribute('aria-invalid');
  }
  for (const name of ['radius', 'phi', 'theta'])
    $(`${name}-slider`).value = s[name];
  const picture = s.mapGiven ? page.picture : null;
  if (picture)
    $('mapgen-command').textContent = picture.command;
  else
    $('mapgen-command').textContent = s.mapGiven ? `(the map is ${page.mapName})` : text(page.planet._web_mapgen_command());
  $('copy-mapgen').textContent = picture ? 'Copy the planetview import command' : 'Copy the mapgen command';
  $('viewgen-command').textContent = text(page.planet._web_viewgen_command());
  $('copy-mapgen').disabled = s.mapGiven && !picture;
  nameCanvases(s);
  $('key-pause').textContent = s.paused ? 'Go on' : 'Pause';
  $('map-source').textContent = s.mapGiven ? page.mapName : '';
  $('cycles').textContent = text(page.planet._web_cycles());
  $('fps').textContent = kMachines
    .map((cpu, i) => `${cpu}: ${page.planet._web_shown_fps(i).toFixed(1)}`).join(', ') + ' frames a second';
  $('machine').value = s.machine;
  $('machine-fps').textContent = s.machine === 'none' ? ''
    : `${page.planet._web_machine_fps().toFixed(1)} frames a second, as PLANET.COM shows them there`;
  $('dos-machine').textContent = dosMachineNote(s.machine);
  drawScreen();
  drawMap();
  writeFragment();
}

// DOSBox's cycles for the machine chosen, and how near they come to it.
function dosCycles(machine) {
  return machine === 'none' ? 0 : page.planet._web_dosbox_cycles(kMachines.indexOf(machine));
}

function dosMachineNote(machine) {
  if (machine === 'none')
    return 'DOSBox runs as fast as it can.';
  return `DOSBox runs ${dosCycles(machine)} instructions a millisecond (cycles=fixed), the ${machine}'s `
    + 'average over this view\'s frame by the cost model, so that PLANET.COM there shows about the frames a '
    + `second of the ${machine} (within 1% of the model's figure at radius 32 and 64, as measured in this panel). `
    + 'DOSBox gives every instruction the same time, where the machine takes 2 to 71 clocks: loading and '
    + 'checking the files do not keep its pace.';
}

// The radius fitted to the machine and rate typed, by viewgen --fit's rule.
function fitRadius() {
  const ok = withString($('fit').value, (target) => page.planet._web_fit(target)) === 1;
  $('fit-line').textContent = ok ? text(page.planet._web_fit_line()) : '';
  if (!ok) {
    say(text(page.planet._web_error()));
    $('fit').setAttribute('aria-invalid', 'true');
    return;
  }
  $('fit').removeAttribute('aria-invalid');
  say('');
  showState();
}

function setMachine(name) {
  const machine = name === 'none' ? -1 : kMachines.indexOf(name);
  if (machine === -1 && name !== 'none')
    return;
  page.planet._web_set_machine(machine, seconds());
  showState();
}

function drawScreen() {
  page.lastTurn = page.planet._web_turn();
  const pointer = page.planet._web_draw_screen();
  const { screenWidth: width, screenHeight: height } = page.sizes;
  const pixels = new Uint8ClampedArray(page.planet.HEAPU8.buffer, pointer, width * height * 4);
  page.screen.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
  // The title is a live region: it changes, and is read out, only when the
  // state it gives does.
  const title = withString(page.mapName, (name) => text(page.planet._web_title(name)));
  if ($('title').textContent !== title)
    $('title').textContent = title;
}

// Names both canvases after what they show, for those who cannot see them.
function nameCanvases(s) {
  const given = page.picture ? 'the picture' : 'the map file';
  const planet = s.mapGiven ? `${given} ${page.mapName}` : `seed ${s.seed}`;
  $('screen').setAttribute('aria-label', `The display's screen: the planet of ${planet} at radius ${s.radius}, ` +
                           `tilt (phi) ${s.phi} and turn (theta) ${s.theta}${s.paused ? ', paused' : ', spinning'}`);
  $('map').setAttribute('aria-label', `The map of ${planet}`);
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
  page.tickSeconds = now;
  if (turn !== page.lastTurn || !page.firstFrame) {
    drawScreen();
    if (!page.firstFrame) {
      page.firstFrame = true;
      performance.mark('planet-first-frame');
      document.body.dataset.ready = '1';
    }
  }
  requestAnimationFrame(guardedFrame);
}
const guardedFrame = guard(frame);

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

// A large picture the module made (1) as planetview makes it, or its reason.
function savePicture(name, made) {
  if (!made) {
    say(text(page.planet._web_error()));
    return;
  }
  const start = page.planet._web_picture();
  download(name, page.planet.HEAPU8.slice(start, start + page.planet._web_picture_size()), 'image/png');
}

function planetName() {
  return page.planet._web_map_given() ? 'map' : `seed-${state().seed}`;
}

// One whole turn as planetview spin makes it with its defaults: its frames,
// each the disc's box at the frame's turn, in the palette's colours.
function spinFrames() {
  const p = page.planet;
  const count = p._web_spin_frames();
  const side = p._web_disc_side();
  const frames = [];
  for (let frame = 0; frame < count; ++frame) {
    const pointer = p._web_draw_disc(p._web_spin_turn(frame, count));
    frames.push(p.HEAPU8.slice(pointer, pointer + side * side));
  }
  const palette = [];
  const colours = p._web_palette();
  for (let i = 0; i < p._web_palette_size(); ++i)
    palette.push(Array.from(p.HEAPU8.subarray(colours + 3 * i, colours + 3 * i + 3)));
  return { frames, side, palette, delay: p._web_spin_delay_ms() };
}

function spinName(extension) {
  const s = state();
  return `planet-${s.seed}-${s.radius}-${s.phi}-${s.theta}.${extension}`;
}

// The spin through the pinned GIF encoder, fetched the first time.
async function saveGif() {
  const { GIFEncoder } = await import('./lib/gifenc.esm.js');
  const spin = spinFrames();
  const gif = GIFEncoder();
  for (const frame of spin.frames)
    gif.writeFrame(frame, spin.side, spin.side, { palette: spin.palette, delay: spin.delay, repeat: 0 });
  gif.finish();
  download(spinName('gif'), gif.bytes(), 'image/gif');
}

const kWebm = 'video/webm';

// The spin recorded from a canvas of its own, each frame held for its delay.
async function saveWebm() {
  const spin = spinFrames();
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = spin.side;
  const context = canvas.getContext('2d');
  const draw = (frame) => {
    const rgba = new Uint8ClampedArray(spin.side * spin.side * 4);
    for (let i = 0; i < frame.length; ++i) {
      rgba.set(spin.palette[frame[i]], 4 * i);
      rgba[4 * i + 3] = 255;
    }
    context.putImageData(new ImageData(rgba, spin.side, spin.side), 0, 0);
  };
  draw(spin.frames[0]);
  const recorder = new MediaRecorder(canvas.captureStream(1000 / spin.delay), { mimeType: kWebm });
  const chunks = [];
  recorder.ondataavailable = (event) => chunks.push(event.data);
  const stopped = new Promise((resolve) => { recorder.onstop = resolve; });
  recorder.start();
  for (const frame of spin.frames) {
    draw(frame);
    await new Promise((resolve) => setTimeout(resolve, spin.delay));
  }
  recorder.stop();
  await stopped;
  download(spinName('webm'), new Blob(chunks, { type: kWebm }), kWebm);
}

function checked(ok) {
  if (!ok)
    say(text(page.planet._web_error()));
  else
    say('');
  showState();
  return ok;
}

// A value typed in the field name, or set by its slider, as text: the
// module reads it by its tool's rule. A refused one gets the tool's
// message, marks the field and leaves the view as it was.
function setValue(name, typed) {
  const ok = withString(name, (n) => withString(typed, (t) => page.planet._web_set_value(n, t))) === 1;
  if (!ok) {
    say(text(page.planet._web_error()));
    $(name).setAttribute('aria-invalid', 'true');
    return;
  }
  if (name === 'seed')
    page.mapName = '';
  say('');
  showState();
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
    saveMap();
    saveGush();
  } else if (effect === page.effects.picture) {
    savePng();
  }
  showState();
}

// The live keys act while the picture or the page itself has the focus; a
// focused control keeps its own keys (a button Space and Enter, a slider
// the arrows and Page Up and Down, a field what is typed).
function onKey(event) {
  const target = event.target;
  if (target !== $('screen') && target !== document.body && target !== document.documentElement)
    return;
  if (event.ctrlKey || event.altKey || event.metaKey)
    return;
  const name = page.keys[event.key];
  if (!name || (event.repeat && page.onceKeys.has(name)))
    return;
  event.preventDefault();
  press(name);
}

// Presses the live key that the page's key (KeyboardEvent.key) stands for
// in the key table, as the keyboard would.
function pressPageKey(key) {
  const name = page.keys[key];
  if (name)
    press(name);
}

// Touch on the screen: a tap presses the key that pauses and goes on; a
// swipe presses the arrow key of its direction (left or right turn, up or
// down tilt), once for each kSwipeStep pixels as the finger goes, and
// once at least.
function wireTouch(on) {
  const screen = $('screen');
  let touch = null;
  const options = { passive: false };
  on(screen, 'touchstart', (event) => {
    event.preventDefault();
    const first = event.changedTouches[0];
    touch = event.touches.length === 1 ? { id: first.identifier, x: first.clientX, y: first.clientY, axis: '', done: 0 } : null;
  }, options);
  const arrow = (forward) => (touch.axis === 'x' ? (forward ? 'ArrowRight' : 'ArrowLeft')
                                                 : (forward ? 'ArrowDown' : 'ArrowUp'));
  on(screen, 'touchmove', (event) => {
    event.preventDefault();
    const moved = touch && [...event.changedTouches].find((t) => t.identifier === touch.id);
    if (!moved)
      return;
    const dx = moved.clientX - touch.x;
    const dy = moved.clientY - touch.y;
    if (!touch.axis && Math.max(Math.abs(dx), Math.abs(dy)) >= kTapSlop)
      touch.axis = Math.abs(dx) >= Math.abs(dy) ? 'x' : 'y';
    if (!touch.axis)
      return;
    touch.along = touch.axis === 'x' ? dx : dy;
    const due = Math.trunc(touch.along / kSwipeStep);
    while (touch.done !== due) {
      const forward = due > touch.done;
      touch.done += forward ? 1 : -1;
      pressPageKey(arrow(forward));
    }
  }, options);
  on(screen, 'touchend', (event) => {
    event.preventDefault();
    if (!touch || ![...event.changedTouches].some((t) => t.identifier === touch.id))
      return;
    if (!touch.axis)
      pressPageKey(' ');
    else if (touch.done === 0)
      pressPageKey(arrow(touch.along > 0));
    touch = null;
  }, options);
  on(screen, 'touchcancel', () => { touch = null; });
}

async function openMapFile(file) {
  const bytes = new Uint8Array(await file.slice(0, page.sizes.mapFileSize + 1).arrayBuffer());
  const planet = page.planet;
  const pointer = planet._malloc(Math.max(1, bytes.length));
  planet.HEAPU8.set(bytes, pointer);
  const ok = withString(file.name, (name) => planet._web_open_map(name, pointer, bytes.length)) === 1;
  planet._free(pointer);
  if (ok) {
    page.mapName = file.name;
    page.picture = null;
    page.refused = null;
  }
  checked(ok);
}

// The type of a picture file: its own, or the one its first bytes give.
async function pictureType(file) {
  if (file.type.startsWith('image/'))
    return file.type;
  const head = new Uint8Array(await file.slice(0, 12).arrayBuffer());
  const found = kSignatures.find(([, bytes]) => bytes.every((byte, i) => byte < 0 || head[i] === byte));
  return found ? found[0] : '';
}

function swapRedAndBlue(pixels) {
  for (let i = 0; i < pixels.length; i += 4) {
    const red = pixels[i + 2];
    pixels[i + 2] = pixels[i];
    pixels[i] = red;
  }
}

// The picture's pixels as the browser decodes them, 4 bytes each (R, G, B,
// alpha), with no colour management and the colour of every pixel kept
// whatever its alpha: through an image decoder where the browser has one,
// else through a canvas (where a pixel's colour is lost as it turns
// transparent).
async function decodePicture(file) {
  const type = await pictureType(file);
  if (window.ImageDecoder && type && await ImageDecoder.isTypeSupported(type)) {
    const decoder = new ImageDecoder({ data: await file.arrayBuffer(), type, colorSpaceConversion: 'none',
                                       premultiplyAlpha: 'none' });
    try {
      const { image } = await decoder.decode();
      const { width, height } = image.visibleRect;
      const rgba = new Uint8Array(width * height * 4);
      const layout = [{ offset: 0, stride: width * 4 }];
      // Frames of 4 bytes a pixel are copied as they are, since a copy
      // turned into RGBA loses the colour of transparent pixels; others
      // (JPEG's YUV) have no alpha to lose.
      if (['RGBA', 'RGBX', 'BGRA', 'BGRX'].includes(image.format)) {
        await image.copyTo(rgba, { layout });
        if (image.format.startsWith('B'))
          swapRedAndBlue(rgba);
      } else {
        await image.copyTo(rgba, { layout, format: 'RGBA' });
      }
      image.close();
      return { width, height, rgba };
    } finally {
      decoder.close();
    }
  }
  const bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const data = context.getImageData(0, 0, canvas.width, canvas.height, { colorSpace: 'srgb' }).data;
  return { width: canvas.width, height: canvas.height, rgba: new Uint8Array(data.buffer) };
}

// A file name as a shell takes it.
function shellWord(name) {
  return /^[A-Za-z0-9._\/+-]+$/.test(name) ? name : `'${name.replaceAll("'", "'\\''")}'`;
}

// The sea level of the controls: 0..255, or -1 for none.
function seaLevel() {
  return $('import-sea').checked ? Number($('sea-level').value) : -1;
}

// Makes the map of a picture as planetview import does with the sea level
// and stretch of the controls: the browser decodes it, the module averages
// and classes its rows. A picture the browser cannot decode, or of a size
// import refuses, gets a message and changes nothing.
async function importPicture(file) {
  let picture;
  try {
    picture = await decodePicture(file);
  } catch {
    say(`${file.name}: not a picture this browser decodes`);
    return;
  }
  const { width, height, rgba } = picture;
  const p = page.planet;
  const stretch = $('import-stretch').checked;
  if (withString(file.name, (name) => p._web_import_start(name, width, height, stretch ? 1 : 0)) !== 1) {
    page.refused = file;
    say(text(p._web_error()));
    return;
  }
  const rowBytes = width * 4;
  const rows = Math.max(1, Math.floor(kStripBytes / rowBytes));
  const pointer = p._malloc(rows * rowBytes);
  try {
    for (let y = 0; y < height; y += rows) {
      const count = Math.min(rows, height - y);
      p.HEAPU8.set(rgba.subarray(y * rowBytes, (y + count) * rowBytes), pointer);
      p._web_import_rows(pointer, count);
    }
  } finally {
    p._free(pointer);
  }
  page.mapName = file.name;
  page.picture = { file, stretch };
  page.refused = null;
  classPicture();
}

// Classes the imported picture again at the controls' sea level.
function classPicture() {
  const sea = seaLevel();
  const picture = page.picture;
  picture.command = `planetview import ${shellWord(page.mapName)}${picture.stretch ? ' --stretch' : ''}` +
                    `${sea >= 0 ? ` --sea-level ${sea}` : ''}`;
  checked(page.planet._web_import_end(sea) === 1);
}

// The sea level changed: the picture's map classed anew; stretch changed:
// the picture shown, or the one refused, taken again, since stretch decides
// whether import takes it.
function importControlsChanged(event) {
  $('sea-level-value').textContent = $('sea-level').value;
  const showing = page.picture && state().mapGiven;
  if (event.target.id === 'import-stretch') {
    const again = page.refused ?? (showing ? page.picture.file : null);
    return again ? importPicture(again) : undefined;
  }
  if (showing)
    classPicture();
  return undefined;
}

// A file dropped on the page: a picture is imported, anything else is
// taken as a map file.
async function openDropped(file) {
  return (await pictureType(file)) ? importPicture(file) : openMapFile(file);
}

// Copies the command of tool, or selects it where the page may not copy,
// and says which it did.
function copyText(id, tool) {
  const command = $(id).textContent;
  const copied = () => { $('copied').textContent = `Copied the ${tool} command: ${command}`; };
  const selected = () => {
    selectText(id);
    $('copied').textContent = `Selected the ${tool} command: copy it with Ctrl+C`;
  };
  if (navigator.clipboard)
    navigator.clipboard.writeText(command).then(copied, selected);
  else
    selected();
}

function selectText(id) {
  const range = document.createRange();
  range.selectNodeContents($(id));
  getSelection().removeAllRanges();
  getSelection().addRange(range);
}

// The screen as large as its column's width and most of the window's
// height let it be: a whole number of screen pixels for each display pixel
// (at most 4) where the screen fits at all, scaled down to fit where not.
function fitScreen() {
  const { screenWidth, screenHeight } = page.sizes;
  const fit = Math.min($('display').clientWidth / screenWidth, (0.85 * innerHeight) / screenHeight);
  const scale = fit >= 1 ? Math.min(4, Math.floor(fit)) : fit;
  $('screen').style.width = `${screenWidth * scale}px`;
  $('screen').style.height = `${screenHeight * scale}px`;
}

// Every handler guarded: a failure of the module in any of them stops the
// page as fail() says.
function wire() {
  const on = (target, type, handler, options) => target.addEventListener(type, guard(handler), options);
  on($('seed'), 'change', (event) => setValue('seed', event.target.value));
  on($('clock-seed'), 'click', () => setValue('seed', String(page.planet._web_clock_seed())));
  for (const name of ['radius', 'phi', 'theta']) {
    on($(`${name}-slider`), 'input', (event) => setValue(name, event.target.value));
    on($(name), 'change', (event) => setValue(name, event.target.value));
  }
  on($('save-map'), 'click', saveMap);
  on($('save-gush'), 'click', saveGush);
  on($('save-png'), 'click', savePng);
  on($('save-gif'), 'click', saveGif);
  on($('fit-radius'), 'click', fitRadius);
  on($('save-webm'), 'click', saveWebm);
  $('save-webm').hidden = !(window.MediaRecorder && MediaRecorder.isTypeSupported(kWebm)
    && HTMLCanvasElement.prototype.captureStream);
  on($('machine'), 'change', (event) => setMachine(event.target.value));
  for (const width of [2048, 4096]) {
    on($(`save-map-${width}`), 'click',
      () => savePicture(`${planetName()}-${width}.png`, page.planet._web_make_wide_map(width, 0)));
  }
  on($('save-heights'), 'click',
    () => savePicture(`${planetName()}-heights-4096.png`, page.planet._web_make_wide_map(4096, 1)));
  on($('save-globe'), 'click',
    () => savePicture(`${planetName()}-globe-1024.png`, page.planet._web_make_globe(1024)));
  on($('copy-mapgen'), 'click', () => copyText('mapgen-command', 'mapgen'));
  on($('copy-viewgen'), 'click', () => copyText('viewgen-command', 'viewgen'));
  // The first lines' link to the DOS panel moves there without taking the
  // address's fragment, which holds the planet.
  on($('to-dos'), 'click', (event) => {
    event.preventDefault();
    $('dos').scrollIntoView({ block: 'center' });
    $('run-dos').focus();
  });
  for (const button of document.querySelectorAll('#touch button'))
    on(button, 'click', () => pressPageKey(button.dataset.key));
  wireTouch(on);
  on($('import-picture'), 'change', (event) => {
    const files = event.target.files;
    const imported = files.length > 0 ? importPicture(files[0]) : undefined;
    event.target.value = '';
    return imported;
  });
  for (const id of ['import-sea', 'sea-level', 'import-stretch'])
    on($(id), 'change', importControlsChanged);
  // Classing again is quick: the map follows the sea level as it is dragged.
  on($('sea-level'), 'input', importControlsChanged);
  on($('open-map'), 'change', (event) => {
    const files = event.target.files;
    const opened = files.length > 0 ? openMapFile(files[0]) : undefined;
    event.target.value = '';
    return opened;
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  on(document, 'drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    return event.dataTransfer.files.length > 0 ? openDropped(event.dataTransfer.files[0]) : undefined;
  });
  on(document, 'keydown', onKey);
  window.addEventListener('resize', fitScreen);
  // The page writes its fragment with replaceState, which makes no
  // hashchange: every hashchange is the user's.
  on(window, 'hashchange', openLink);
}

// Opens the address's link: its parts read by the module, a bad one said
// in the message line and keeping the run's value for it.
function openLink() {
  const ok = withString(location.hash, (link) => page.planet._web_open_link(link, seconds())) === 1;
  if (page.planet._web_map_given() !== 1)
    page.mapName = '';
  checked(ok);
}

// The canvases' and controls' sizes and ranges, as the module has them.
function size() {
  const s = page.sizes;
  $('screen').width = s.screenWidth;
  $('screen').height = s.screenHeight;
  $('map').width = s.mapWidth;
  $('map').height = s.mapHeight;
  Object.assign($('radius-slider'), { min: s.minRadius, max: s.maxRadius, step: s.radiusStep });
  for (const name of ['phi', 'theta'])
    Object.assign($(`${name}-slider`), { min: -s.maxAngle, max: s.maxAngle });
}

async function start() {
  $('reload').addEventListener('click', () => location.reload());
  const response = await fetch('planet.wasm');
  if (!response.ok)
    throw new Error(`planet.wasm: ${response.status} ${response.statusText}`);
  page.planet = await window.createPlanet({ wasmBinary: await response.arrayBuffer() });
  page.sizes = sizes(page.planet);
  page.effects = effects();
  readKeys();
  size();
  page.screen = $('screen').getContext('2d');
  page.map = $('map').getContext('2d');
  fitScreen();
  wire();
  // The link's refused parts keep the values of a plain start.
  const d = page.sizes.defaults;
  page.planet._web_start(page.planet._web_clock_seed(), d.radius, d.phi, d.theta);
  openLink();
  if (window.planetDos) {
    window.planetDos.attach(page);
    if (page.planet._web_link_dos() === 1)
      window.planetDos.runFrame();
  } else
    $('run-dos').textContent = 'Run on DOS (the emulator is not part of this site)';
  requestAnimationFrame(guardedFrame);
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

page.state = state;
page.dosCycles = dosCycles;
window.planetPage = page;
export { decodePicture };
guard(start)();
