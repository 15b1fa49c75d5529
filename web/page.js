// The page around the simulated PC: runs the program in the WebAssembly
// module (tavir.js), draws its monitors on canvases, shows and flips the
// CGA's two registers, and turns browser keys into the keys of a PC.
'use strict';

(() => {
  // frontend::HostKey, in its order, and the browser's name of each key
  // (keys.js, made from the machine's key table): the module turns these
  // into the bytes DOS delivers with the same table as the SDL window.
  const HostKey = {};
  window.tavirKeys.hostKeys.forEach((name, n) => { HostKey[name] = n; });
  const namedKeys = {};
  for (const [browser, host] of Object.entries(window.tavirKeys.browserKeys)) namedKeys[browser] = HostKey[host];
  // The unshifted character of a key of the US layout, by its place on the
  // keyboard (KeyboardEvent.code), as the window takes SDL's key codes.
  const codeCharacters = {
    Backquote: '`', Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']',
    Backslash: '\\', Semicolon: ';', Quote: "'", Comma: ',', Period: '.', Slash: '/',
    Space: ' ', NumpadAdd: '+', NumpadSubtract: '-', NumpadMultiply: '*', NumpadDivide: '/',
  };

  const programs = ['tavir', 'monochart'];
  const monitors = ['rgbi', 'composite', 'both'];
  const phosphors = ['green', 'amber', 'white'];
  const cards = ['old', 'new'];
  const monitorTitles = ['CGA RGBI', 'CGA composite', 'EGA colour', 'MDA mono', 'VGA colour'];

  const bitNames = {
    '3d8': ['80 columns', 'graphics', 'b/w', 'video enable', '640x200', 'blink', 'unused', 'unused'],
    '3d9': ['blue', 'green', 'red', 'intensity', 'foreground intensity', 'palette', 'unused', 'unused'],
  };
  // The key that flips bit n: 0-7 for 3D8h, a-h for 3D9h.
  const bitKey = (register, n) => (register === '3d8' ? String(n) : String.fromCharCode(97 + n));

  const $ = (id) => document.getElementById(id);
  const screens = $('screens');
  const statusLine = $('status');
  const settingIds = ['machine', 'program', 'switches', 'monitor', 'phosphor', 'card', 'hue',
                      'saturation', 'contrast', 'brightness'];
  const restartSettings = new Set(['machine', 'program', 'switches']);

  // What the tests and the benchmark read from outside.
  const page = {
    running: false,
    exitStatus: null,
    framesDrawn: 0,
    framesChanged: 0, // frames whose pictures were new
    framesSinceKey: 0,
    firstFrameMs: null,
    frameMs: [], // the last frames' times, from rendering to the canvases drawn
    registers: null,
    runs: 0,
    machines: [], // the simulator's machines, {name, mda}, once its module is loaded
    screenshotCanvas,
  };
  window.tavirPage = page;

  let module = null; // the machine module of the current run
  let compiledWasm = null;
  let restartWanted = false;
  let runsActive = false; // runUntilEnd is starting or running programs
  let clockRunning = true;
  let redrawEveryFrame = false;

  // ---- Settings: the form, started from the address's query --------------

  function readQuery() {
    const query = new URLSearchParams(location.search);
    for (const id of settingIds) {
      if (query.has(id)) $(id).value = query.get(id);
    }
    // clock=stopped: the machine's time moves only with the program, as in
    // the headless runner, so pictures can be compared with its screenshots.
    clockRunning = query.get('clock') !== 'stopped';
    // redraw=every-frame: the module renders and the page draws every frame,
    // even one that shows what the last one did (for the benchmark).
    redrawEveryFrame = query.get('redraw') === 'every-frame';
  }

  function writeQuery() {
    const query = new URLSearchParams(location.search);
    for (const id of settingIds) query.set(id, $(id).value);
    history.replaceState(null, '', '?' + query.toString());
  }

  function showSliderValues() {
    for (const id of ['hue', 'saturation', 'contrast', 'brightness']) {
      $(id).parentElement.querySelector('output').textContent = $(id).value;
    }
  }

  function applyMonitors() {
    showSliderValues();
    if (!module) return;
    module._web_set_monitors(monitors.indexOf($('monitor').value),
                             phosphors.indexOf($('phosphor').value), cards.indexOf($('card').value),
                             Number($('hue').value), Number($('saturation').value),
                             Number($('contrast').value), Number($('brightness').value));
    if (!page.running) module._web_draw_frame();
  }

  // ---- Drawing -------------------------------------------------------------

  // Called by the module for every frame: the pictures (RGBA bytes in its
  // memory) and the registers. A frame whose pictures are those of the frame
  // before (frame.changed false) leaves the canvases as they are.
  function showFrame(frame, startedMs) {
    const canvases = screens.querySelectorAll('canvas');
    const newCanvases = canvases.length !== frame.pictures.length;
    if (newCanvases) {
      screens.replaceChildren(...frame.pictures.map(() => document.createElement('canvas')));
      screens.style.setProperty('--monitors', frame.pictures.length);
    }
    frame.pictures.forEach((picture, i) => {
      const canvas = screens.children[i];
      let cleared = newCanvases;
      if (canvas.width !== picture.width || canvas.height !== picture.height) {
        canvas.width = picture.width;
        canvas.height = picture.height;
        cleared = true;
      }
      canvas.title = monitorTitles[picture.kind];
      if (!frame.changed && !cleared) return;
      const pixels = new Uint8ClampedArray(picture.rgba.buffer, picture.rgba.byteOffset,
                                           picture.width * picture.height * 4);
      canvas.getContext('2d').putImageData(new ImageData(pixels, picture.width, picture.height), 0, 0);
    });
    const now = performance.now();
    page.frameMs.push(now - startedMs);
    if (page.frameMs.length > 1000) page.frameMs.splice(0, page.frameMs.length - 1000);
    if (page.firstFrameMs === null) page.firstFrameMs = now;
    page.framesDrawn++;
    if (frame.changed) page.framesChanged++;
    page.framesSinceKey++;
    showRegisters(frame);
    if (frame.running) showStatus(frame);
  }

  function showStatus(frame) {
    const hex = (v) => v.toString(16).toUpperCase().padStart(2, '0') + 'h';
    const names = frame.pictures.map((p) => monitorTitles[p.kind]).join(' + ');
    statusLine.textContent = `${$('program').value} on ${$('machine').value}: mode ${hex(frame.mode)}` +
      `, ${names}, ${(frame.frameHz).toFixed(2)} Hz`;
  }

  function buildBitPanel() {
    for (const register of ['3d8', '3d9']) {
      const bits = document.querySelector(`#reg-${register} .bits`);
      for (let n = 7; n >= 0; --n) {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'bit';
        button.dataset.register = register;
        button.dataset.bit = n;
        button.setAttribute('aria-pressed', 'false');
        button.innerHTML = `<span class="bit-value">0</span><span class="bit-number">bit ${n}</span>` +
          `<span class="bit-name">${bitNames[register][n]}</span><kbd>${bitKey(register, n)}</kbd>`;
        button.title = `${register.toUpperCase()}h bit ${n} (${bitNames[register][n]}): key ${bitKey(register, n)}`;
        button.addEventListener('click', () => {
          const key = bitKey(register, n);
          if (sendKey(HostKey.Character, key.charCodeAt(0), false, false, false)) {
            statusLine.textContent = `Sent key ${key}`;
          }
        });
        bits.appendChild(button);
      }
    }
  }

  function showRegisters(frame) {
    const values = { '3d8': frame.modeControl, '3d9': frame.colourSelect };
    const last = page.registers;
    page.registers = { mode: frame.mode, modeControl: frame.modeControl,
                       colourSelect: frame.colourSelect, fromBios: frame.fromBios };
    if (last && last.modeControl === frame.modeControl && last.colourSelect === frame.colourSelect &&
        last.fromBios === frame.fromBios) return;
    for (const register of ['3d8', '3d9']) {
      const box = $(`reg-${register}`);
      box.querySelector('.hex').textContent =
        values[register].toString(16).toUpperCase().padStart(2, '0') + 'h';
      for (const button of box.querySelectorAll('.bit')) {
        const on = (values[register] >> Number(button.dataset.bit)) & 1;
        button.setAttribute('aria-pressed', on ? 'true' : 'false');
        button.querySelector('.bit-value').textContent = on;
      }
    }
    $('register-note').textContent = frame.fromBios
      ? 'This adapter has no 3D8h or 3D9h: shown are the BIOS copies at 0040:0065 and 0040:0066.'
      : 'Click a bit, or press its key on a test screen, to flip it.';
  }

  // The monitors side by side on black, tops aligned: the picture the host
  // runner's --shot writes.
  function screenshotCanvas() {
    const canvases = [...screens.querySelectorAll('canvas')];
    const out = document.createElement('canvas');
    out.width = canvases.reduce((sum, c) => sum + c.width, 0);
    out.height = Math.max(0, ...canvases.map((c) => c.height));
    const context = out.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, out.width, out.height);
    let left = 0;
    for (const canvas of canvases) {
      context.drawImage(canvas, left, 0);
      left += canvas.width;
    }
    return out;
  }

  function saveScreenshot() {
    const mode = page.registers ? page.registers.mode.toString(16).padStart(2, '0') : 'xx';
    screenshotCanvas().toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `${$('program').value}-${$('machine').value}-mode${mode}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // ---- Keys ----------------------------------------------------------------

  function sendKey(key, character, shift, ctrl, alt) {
    if (!module || !page.running) return false;
    if (!module._web_push_key(key, character, shift, ctrl, alt)) return false;
    page.framesSinceKey = 0;
    return true;
  }

  // The host key of a browser key event, or null for one DOS has no use for.
  function hostKey(event) {
    if (event.key in namedKeys) return { key: namedKeys[event.key], character: 0 };
    let character = null;
    const code = event.code || '';
    if (/^Key[A-Z]$/.test(code)) character = code[3].toLowerCase();
    else if (/^(Digit|Numpad)[0-9]$/.test(code)) character = code[code.length - 1];
    else if (code in codeCharacters) character = codeCharacters[code];
    else if (event.key.length === 1 && event.key >= ' ' && event.key <= '~') character = event.key;
    if (character === null) return null;
    return { key: HostKey.Character, character: character.charCodeAt(0) };
  }

  function onKeyDown(event) {
    if (event.key === 'Tab' || event.metaKey) return; // the browser's
    if (!page.running) {
      if (event.key === 'Enter') {
        event.preventDefault();
        restart();
      }
      return;
    }
    const press = hostKey(event);
    if (!press) return;
    event.preventDefault();
    let shift = event.shiftKey;
    // Caps Lock turns the letters, not the other keys.
    const letter = press.key === HostKey.Character && press.character >= 97 && press.character <= 122;
    if (letter && event.getModifierState && event.getModifierState('CapsLock')) shift = !shift;
    // Numpad digits already say what Num Lock makes of them.
    if (/^Numpad/.test(event.code || '') && press.key === HostKey.Character) shift = false;
    sendKey(press.key, press.character, shift, event.ctrlKey, event.altKey);
  }

  // ---- Runs ----------------------------------------------------------------

  function programWords() {
    return $('switches').value.split(/\s+/).filter((w) => w !== '').join('\n');
  }

  function restart() {
    restartWanted = true;
    if (page.running) module._web_stop();
    else if (!runsActive) runUntilEnd();
  }

  // A fresh instance of the module for every run, as DOS loads a program
  // afresh: the program's variables (the menu's last choice ...) start as
  // they are stored. The code is compiled once.
  async function newMachineModule() {
    if (!compiledWasm) {
      const response = fetch('tavir.wasm');
      try {
        compiledWasm = await WebAssembly.compileStreaming(response);
      } catch (error) { // a server that does not call it application/wasm
        compiledWasm = await WebAssembly.compile(await (await fetch('tavir.wasm')).arrayBuffer());
      }
    }
    const instance = await createTavirModule({
      showFrame,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiledWasm, imports).then((made) => receive(made, compiledWasm));
        return {};
      },
    });
    if (page.machines.length === 0) {
      page.machines = instance.UTF8ToString(instance._web_machines()).trim().split('\n')
        .map((line) => line.split(' ')).map(([name, mda]) => ({ name, mda: mda === '1' }));
    }
    instance._web_set_clock(clockRunning ? 1 : 0);
    instance._web_set_redraw_every_frame(redrawEveryFrame ? 1 : 0);
    return instance;
  }

  async function runUntilEnd() {
    runsActive = true;
    while (restartWanted) {
      restartWanted = false;
      module = await newMachineModule();
      applyMonitors();
      const program = $('program').value;
      page.running = true;
      page.exitStatus = null;
      page.runs++;
      page.framesSinceKey = 0;
      statusLine.textContent = `Starting ${program} on ${$('machine').value}…`;
      const status = await module.ccall('web_run', 'number', ['number', 'string', 'string'],
                                        [programs.indexOf(program), $('machine').value, programWords()],
                                        { async: true });
      page.running = false;
      page.exitStatus = status;
      if (status !== -1) {
        const stderr = module.UTF8ToString(module._web_stderr_text()).trim();
        statusLine.textContent = `${program} ended with exit status ${status}` +
          (stderr ? `: ${stderr}` : '') + '. Press Enter on the screen, or Restart, to run it again.';
      }
    }
    runsActive = false;
  }

  function onSettingChanged(event) {
    writeQuery();
    if (restartSettings.has(event.target.id)) {
      // monochart runs on the MDA; tavir's default is the CGA. (Before the
      // module has loaded the machines are not known: the program says so.)
      const chosen = page.machines.find((m) => m.name === $('machine').value);
      if (event.target.id === 'program' && $('program').value === 'monochart' &&
          chosen && !chosen.mda) $('machine').value = page.machines.find((m) => m.mda).name;
      restart();
    } else {
      applyMonitors();
    }
  }

  function showDownloads() {
    const files = window.tavirDownloads || [];
    const box = $('downloads');
    for (const file of files) {
      const link = document.createElement('a');
      link.href = file.name;
      link.download = '';
      link.textContent = file.title;
      box.appendChild(link);
    }
  }

  async function start() {
    readQuery();
    buildBitPanel();
    showDownloads();
    for (const id of settingIds) {
      const element = $(id);
      element.addEventListener(element.type === 'range' ? 'input' : 'change', onSettingChanged);
    }
    $('setup').addEventListener('submit', (event) => event.preventDefault());
    $('restart').addEventListener('click', restart);
    $('screenshot').addEventListener('click', saveScreenshot);
    screens.addEventListener('keydown', onKeyDown);
    showSliderValues();
    screens.focus();
    restart();
  }

  start().catch((error) => {
    statusLine.textContent = 'The simulated PC could not start: ' + error;
    console.error(error);
  });
})();
