// "Run on DOS": PLANET.COM itself, in DOSBox compiled to WebAssembly (the
// emulators package, GPL-2.0, kept in this folder with its licence beside
// it), run with the page's two files. The page works without this folder;
// it only calls window.planetDos.attach when the folder is there.
'use strict';

(function () {
  const kFolder = 'dos/';
  // The emulator's key codes for the keys PLANET.COM reads.
  const kKeyCodes = {
    ArrowLeft: 263, ArrowRight: 262, ArrowUp: 265, ArrowDown: 264, ' ': 32, Escape: 256,
    Enter: 257, Backspace: 259, '+': 61, '=': 61, '-': 45, '/': 47, '?': 47, '.': 46, ',': 44,
  };
  const kShifted = new Set(['+', '?']);
  const kShift = 340;
  // What DOS prints, by the line after PLANET in the start-up batch, once
  // PLANET.COM has ended (q or Escape): the panel's cue to offer a new run.
  const kEnded = 'PLANET.COM has ended.';

  function loadScript(source) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = source;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`cannot load ${source}`));
      document.head.appendChild(script);
    });
  }

  function keyCode(key) {
    if (key in kKeyCodes)
      return kKeyCodes[key];
    if (/^[a-zA-Z0-9]$/.test(key))
      return key.toUpperCase().charCodeAt(0);
    return -1;
  }

  const dos = {
    page: null,
    ci: null,
    canvas: null,

    attach(page) {
      dos.page = page;
      const button = document.getElementById('run-dos');
      button.disabled = false;
      button.textContent = 'Run on DOS';
      button.addEventListener('click', () => dos.runFrame());
    },

    // PLANET.COM started on the page's frame: its turn, paused or not (the
    // page spins as PLANET.COM starts, westward, a column a frame), at the
    // cycles of the page's machine. Once it ends, the emulator is stopped,
    // its last screen stays in the panel's box, and the panel offers a run
    // again. An emulator that cannot start is said in the panel; the page
    // goes on.
    async runFrame() {
      try {
        const s = dos.page.state();
        const ci = await dos.run(`PLANET /TURN ${s.turn}${s.paused ? ' /PAUSE' : ''}\n@echo ${kEnded}`,
                                 dos.page.dosCycles(s.machine));
        ci.events().onStdout((line) => {
          if (line.includes(kEnded) && dos.ci === ci)
            dos.ended();
        });
        return ci;
      } catch (error) {
        const panel = document.getElementById('dos-panel');
        panel.textContent = '';
        const note = document.createElement('p');
        note.id = 'dos-note';
        note.textContent = `The DOS emulator could not run (${error instanceof Error ? error.message : error}).`;
        panel.appendChild(note);
        return null;
      }
    },

    async ended() {
      await dos.stop();
      const note = document.getElementById('dos-note');
      note.textContent = `${kEnded} `;
      const again = document.createElement('button');
      again.id = 'dos-again';
      again.type = 'button';
      again.textContent = 'Run it again';
      again.addEventListener('click', () => dos.runFrame());
      note.appendChild(again);
      again.focus();
    },

    // Starts DOSBox on PLANET.COM, TALU.DAT and GUSH.DAT of the page and
    // types command at its prompt, at a fixed number of cycles or, with none,
    // as fast as it can. Returns the emulator's interface.
    async run(command, cycles = 0) {
      await dos.stop();
      if (!window.emulators) {
        await loadScript(`${kFolder}emulators.js`);
        window.emulators.pathPrefix = kFolder;
      }
      const planet = dos.page.planet;
      const map = planet.HEAPU8.slice(planet._web_map_file(), planet._web_map_file() + planet._web_map_file_size());
      const gushStart = planet._web_gush_file();
      const gush = planet.HEAPU8.slice(gushStart, gushStart + planet._web_gush_size());
      const com = new Uint8Array(await (await fetch(`${kFolder}PLANET.COM`)).arrayBuffer());
      const config = {
        dosboxConf: `[cpu]\ncore=auto\ncycles=${cycles > 0 ? `fixed ${cycles}` : 'max'}\n`
          + `[autoexec]\nmount c .\nc:\n${command}\n`,
        jsdosConf: { version: '8' },
      };
      const ci = await window.emulators.dosboxWorker([
        config,
        { path: 'PLANET.COM', contents: com },
        { path: 'TALU.DAT', contents: map },
        { path: 'GUSH.DAT', contents: gush },
      ]);
      dos.ci = ci;
      dos.showScreen(ci);
      return ci;
    },

    showScreen(ci) {
      const panel = document.getElementById('dos-panel');
      panel.textContent = '';
      const canvas = document.createElement('canvas');
      canvas.id = 'dos-screen';
      canvas.tabIndex = 0;
      canvas.width = ci.width() || 320;
      canvas.height = ci.height() || 200;
      panel.appendChild(canvas);
      const note = document.createElement('p');
      note.id = 'dos-note';
      note.className = 'help';
      note.textContent = 'Click the DOS screen to give it the keys: Space, Left, Right, + and -, Esc or Q to end.';
      panel.appendChild(note);
      dos.canvas = canvas;
      const context = canvas.getContext('2d');
      ci.events().onFrameSize((width, height) => {
        canvas.width = width;
        canvas.height = height;
      });
      ci.events().onFrame((rgb, rgba) => {
        const width = canvas.width, height = canvas.height;
        let pixels = rgba;
        if (!pixels && rgb) {
          pixels = new Uint8ClampedArray(width * height * 4);
          for (let i = 0; i < width * height; ++i) {
            pixels[i * 4] = rgb[i * 3];
            pixels[i * 4 + 1] = rgb[i * 3 + 1];
            pixels[i * 4 + 2] = rgb[i * 3 + 2];
            pixels[i * 4 + 3] = 255;
          }
        }
        if (pixels)
          context.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, width * height * 4), width, height), 0, 0);
      });
      const forward = (pressed) => (event) => {
        const code = keyCode(event.key);
        if (code < 0)
          return;
        event.preventDefault();
        event.stopPropagation();
        if (kShifted.has(event.key))
          ci.sendKeyEvent(kShift, pressed);
        ci.sendKeyEvent(code, pressed);
      };
      canvas.addEventListener('keydown', forward(true));
      canvas.addEventListener('keyup', forward(false));
      canvas.focus();
    },

    async stop() {
      if (dos.ci) {
        const ci = dos.ci;
        dos.ci = null;
        // The worker is ended outright: the emulator's own exit makes its
        // worker print the exit status as an error.
        if (ci.transport && typeof ci.transport.exit === 'function')
          ci.transport.exit();
        else
          await ci.exit();
      }
    },
  };

  window.planetDos = dos;
})();
