'use strict';
// The page around the viewer: it lays a game's files out in the viewer's
// file system, hands it the keys, shows its screen on the canvas, plays its
// tones and gives the files it saves to the browser as downloads. Nothing is
// sent anywhere: the files stay in this page's memory.

(() => {
  const SCREEN_WIDTH = 320;
  const SCREEN_HEIGHT = 200;
  // Where the viewer runs, where the saved files are kept for the zip of
  // them all, and where the exports are made before they are downloaded.
  const GAME_FOLDER = '/game';
  const SAVED_FOLDER = '/saved';
  const WORK_FOLDER = '/tmp/qzgfx-page';
  // The page keeps each file whole in memory.
  const LARGEST_FILE_BYTES = 1024 * 1024 * 1024;
  // Keys that the browser would otherwise use itself while the screen has the focus.
  const KEPT_FROM_BROWSER = new Set([
    'F1', 'F2', 'F3', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown',
    'Tab', 'Escape', 'Enter', 'Backspace', 'Delete', 'Insert',
  ]);
  const SWIPE_PIXELS = 40;
  const TONE_GAIN = 0.1;

  const byId = (id) => document.getElementById(id);
  const canvas = byId('screen');
  const context = canvas.getContext('2d', { alpha: false });

  let viewer = null;
  // The only files the viewer reads, as the core names them
  // ("STATIC\QZPAL.PAL"); nothing else of a game's folder is read.
  let staticFolder = '';
  let gameFiles = [];
  let archives = [];
  let state = null;
  let gameOpen = false;
  let gameWaiter = null;
  let pendingGame = null;
  let closeWanted = false;
  const keys = [];
  let keyWaiter = null;
  let firstFrameShown = false;
  let archiveShown = '';
  let audio = null;
  let toneEnd = 0;
  const savedLinks = new Map();

  // ---- The page's state, for the user and for a page or test around it.

  function setState(next, exitStatus) {
    state = next;
    document.body.dataset.state = next;
    if (exitStatus === undefined) delete document.body.dataset.exitStatus;
    else document.body.dataset.exitStatus = String(exitStatus);
    byId('open').hidden = next === 'running';
    byId('start-again').hidden = next !== 'ended';
    canvas.hidden = next === 'ended';
    byId('text-screen').hidden = next !== 'ended';
    for (const id of ['open-folder', 'open-files', 'demo']) byId(id).disabled = false;
    for (const id of ['export-sprites', 'contact-sheet']) byId(id).disabled = !gameOpen;
    fitScreen();
  }

  function showMessage(text) {
    byId('message').textContent = text;
  }

  function addMessage(text) {
    const message = byId('message');
    message.textContent = message.textContent ? `${message.textContent}\n${text}` : text;
  }

  // ---- What the viewer's back end calls (src/platform/web/page.cpp).

  window.qzgfxPage = {
    gameChosen() {
      if (state === null) setState('waiting');
      return new Promise((resolve) => {
        gameWaiter = resolve;
        if (pendingGame) {
          const layOut = pendingGame;
          pendingGame = null;
          startGame(layOut);
        }
      });
    },
    takeKey() {
      return keys.shift();
    },
    closeRequested() {
      return closeWanted;
    },
    nextKey() {
      if (keys.length > 0 || closeWanted) return Promise.resolve();
      return new Promise((resolve) => {
        keyWaiter = resolve;
      });
    },
    nextFrame() {
      return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    },
    showScreen(rgba) {
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, SCREEN_WIDTH, SCREEN_HEIGHT), 0, 0);
      archiveShown = openArchive() || archiveShown;
      if (!firstFrameShown) {
        firstFrameShown = true;
        performance.mark('qzgfx-first-frame');
      }
    },
    playTone(frequencyHz, seconds) {
      if (!audio) return;
      // One tone after another, as the speaker plays them.
      const start = Math.max(audio.currentTime, toneEnd);
      const oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = frequencyHz;
      const gain = audio.createGain();
      gain.gain.value = TONE_GAIN;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(start);
      oscillator.stop(start + seconds);
      toneEnd = start + seconds;
    },
    fileSaved(path, name) {
      keepSavedFile(name, viewer.FS.readFile(path));
    },
    viewerEnded(status, lines) {
      byId('text-screen').textContent = lines;
      setState('ended', status);
      byId('start-again').focus();
    },
  };

  // The archive the viewer holds open is the one it shows.
  function openArchive() {
    for (const stream of viewer.FS.streams) {
      const name = stream ? baseName(stream.path) : '';
      if (archives.some((archive) => equalIgnoringCase(archive, name))) {
        return name.replace(/\.flx$/i, '').toUpperCase();
      }
    }
    return null;
  }

  // Calls one of the core's functions for the page (tools/page/page_exports.cpp)
  // with text arguments, while the viewer waits. The module's own ccall would
  // take such a call for the end of the viewer's wait.
  function callCore(name, ...texts) {
    const pointers = texts.map((text) => viewer.allocateUTF8(text));
    try {
      return viewer[`_${name}`](...pointers);
    } finally {
      for (const pointer of pointers) viewer._free(pointer);
    }
  }

  // ---- Opening a game.

  // Starts the viewer on the files that layOut puts into the game's folder;
  // a viewer that runs is asked to end first.
  function startGame(layOut) {
    if (state === 'running') {
      pendingGame = layOut;
      closeWanted = true;
      wakeKeyWaiter();
      return;
    }
    if (!gameWaiter) return;
    const resolve = gameWaiter;
    gameWaiter = null;
    showMessage('');
    layOut().then(
      () => {
        gameOpen = true;
        closeWanted = false;
        keys.length = 0;
        firstFrameShown = false;
        setState('running');
        canvas.focus();
        resolve(GAME_FOLDER);
      },
      (error) => {
        gameWaiter = resolve;
        addMessage(error.message);
      },
    );
  }

  function equalIgnoringCase(a, b) {
    const lower = (text) => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
    return lower(a) === lower(b);
  }

  // Where the files the user gave go below the game's folder: the chosen
  // folder may be the game's folder (holding STATIC) or STATIC itself, or the
  // files may be loose. Names keep their spelling, so the viewer finds them
  // as it does on the desktop; only the game's own four files are read.
  function placeGameFiles(entries) {
    let parts = entries.map((entry) => ({ parts: entry.path.split('/').filter(Boolean), file: entry.file }));
    const tops = new Set(parts.map((entry) => entry.parts[0]));
    if (tops.size === 1 && parts.every((entry) => entry.parts.length > 1)) {
      parts = parts.map((entry) => ({ parts: entry.parts.slice(1), file: entry.file }));
    }
    const inStatic = (entry) => entry.parts.length === 2 && equalIgnoringCase(entry.parts[0], staticFolder);
    const gameFolder = parts.some(inStatic);
    const placed = [];
    for (const entry of parts) {
      const name = entry.parts[entry.parts.length - 1];
      if (!gameFiles.some((gameFile) => equalIgnoringCase(gameFile, name))) continue;
      if (gameFolder ? !inStatic(entry) : entry.parts.length !== 1) continue;
      placed.push({ path: gameFolder ? entry.parts.join('/') : `${staticFolder}/${name}`, file: entry.file });
    }
    return placed;
  }

  function megabytes(bytes) {
    return `${Math.ceil(bytes / (1024 * 1024))} MB`;
  }

  function layOutUserFiles(entries) {
    return async () => {
      const placed = placeGameFiles(entries);
      for (const { path, file } of placed) {
        if (file.size > LARGEST_FILE_BYTES) {
          throw new Error(`${file.name} is too large for the page (${megabytes(file.size)}; ` +
                          `it holds files of up to ${megabytes(LARGEST_FILE_BYTES)}).`);
        }
      }
      const contents = await Promise.all(placed.map(async ({ path, file }) => ({
        path, bytes: new Uint8Array(await file.arrayBuffer()),
      })));
      clearGameFolder();
      for (const { path, bytes } of contents) {
        const target = `${GAME_FOLDER}/${path}`;
        viewer.FS.mkdirTree(target.slice(0, target.lastIndexOf('/')));
        viewer.FS.writeFile(target, bytes);
      }
    };
  }

  function layOutDemo() {
    return async () => {
      clearGameFolder();
      if (callCore('qzgfxWriteDemo', GAME_FOLDER) !== 0) {
        throw new Error('The demo could not be written.');
      }
    };
  }

  function removeTree(path) {
    const FS = viewer.FS;
    let node;
    try {
      node = FS.lstat(path);
    } catch {
      return;
    }
    if (FS.isDir(node.mode)) {
      for (const name of FS.readdir(path)) {
        if (name !== '.' && name !== '..') removeTree(`${path}/${name}`);
      }
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }

  // The viewer of the last game ran in its folder, which cannot go while it
  // is the current one.
  function clearGameFolder() {
    viewer.FS.chdir('/');
    removeTree(GAME_FOLDER);
    viewer.FS.mkdirTree(GAME_FOLDER);
  }

  function chosenFiles(input) {
    return [...input.files].map((file) => ({ path: file.webkitRelativePath || file.name, file }));
  }

  // A dropped folder is walked only as deep as the game's files can lie:
  // the folder, STATIC in it, and its files.
  const DROP_DEPTH = 3;

  function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  }

  async function walkDropped(entry, prefix, depth, found) {
    const path = prefix + entry.name;
    if (entry.isFile) {
      found.push({ path, file: await new Promise((resolve, reject) => entry.file(resolve, reject)) });
    } else if (entry.isDirectory && depth < DROP_DEPTH) {
      const reader = entry.createReader();
      for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader)) {
        for (const child of batch) await walkDropped(child, `${path}/`, depth + 1, found);
      }
    }
  }

  async function droppedFiles(entries) {
    const found = [];
    for (const entry of entries) await walkDropped(entry, '', 1, found);
    return found;
  }

  // ---- Keys.

  function wakeKeyWaiter() {
    if (!keyWaiter) return;
    const resolve = keyWaiter;
    keyWaiter = null;
    resolve();
  }

  function queueKey(name) {
    if (state !== 'running') return;
    keys.push(name);
    wakeKeyWaiter();
  }

  // Sound may start only after the user has done something on the page.
  function startAudio() {
    if (!audio) {
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      audio = new AudioContext();
    }
    if (audio.state === 'suspended') audio.resume();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (byId('screen-area').requestFullscreen) {
      byId('screen-area').requestFullscreen().catch(() => {});
    }
  }

  canvas.addEventListener('keydown', (event) => {
    startAudio();
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    const character = [...event.key].length === 1;
    // Shortcuts with Ctrl, Alt or Meta stay the browser's; AltGr types.
    if (character && (event.ctrlKey || event.metaKey || event.altKey) && !event.getModifierState('AltGraph')) return;
    if (state !== 'running') return;
    if (character || KEPT_FROM_BROWSER.has(event.key)) event.preventDefault();
    queueKey(event.key);
  });

  // ---- Touch: buttons for the keys a touch screen lacks, typing through
  // the screen's own keyboard, and a swipe steps frames.

  for (const button of byId('touch-keys').querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => {
      startAudio();
      queueKey(button.dataset.key);
      if (state === 'running') canvas.focus({ preventScroll: true });
    });
  }

  byId('touch-typing').addEventListener('beforeinput', (event) => {
    event.preventDefault();
    startAudio();
    if (event.inputType === 'insertText' && event.data) {
      for (const character of event.data) queueKey(character);
    } else if (event.inputType === 'deleteContentBackward') {
      queueKey('Backspace');
    } else if (event.inputType === 'insertLineBreak') {
      queueKey('Enter');
    }
  });

  let touchStart = null;
  canvas.addEventListener('touchstart', (event) => {
    touchStart = event.touches.length === 1 ? { x: event.touches[0].clientX, y: event.touches[0].clientY } : null;
  }, { passive: true });
  canvas.addEventListener('touchend', (event) => {
    if (!touchStart || event.changedTouches.length !== 1) return;
    const dx = event.changedTouches[0].clientX - touchStart.x;
    const dy = event.changedTouches[0].clientY - touchStart.y;
    touchStart = null;
    if (Math.abs(dx) < SWIPE_PIXELS || Math.abs(dx) < 2 * Math.abs(dy)) return;
    startAudio();
    // The finger moves the picture: a swipe to the left brings the next frame.
    queueKey(dx < 0 ? 'ArrowRight' : 'ArrowLeft');
  });

  // ---- The screen at the largest whole scale that fits, in the display's own pixels.

  function fitScreen() {
    const area = byId('screen-area');
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(area.clientWidth * ratio / SCREEN_WIDTH,
                                                  area.clientHeight * ratio / SCREEN_HEIGHT)));
    canvas.style.width = `${SCREEN_WIDTH * scale / ratio}px`;
    canvas.style.height = `${SCREEN_HEIGHT * scale / ratio}px`;
  }

  new ResizeObserver(fitScreen).observe(byId('screen-area'));
  window.addEventListener('resize', fitScreen);
  canvas.addEventListener('click', () => canvas.focus());

  // ---- Saved files and exports, as downloads.

  function download(url, name) {
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
  }

  function downloadBytes(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    download(url, name);
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function baseName(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  // Each saved file is offered at once, and stays in the list as a link;
  // a copy is kept for the zip of them all.
  function keepSavedFile(name, bytes) {
    const copy = `${SAVED_FOLDER}/${name}`;
    viewer.FS.mkdirTree(copy.slice(0, copy.lastIndexOf('/')));
    viewer.FS.writeFile(copy, bytes);
    const type = /\.bmp$/i.test(name) ? 'image/bmp' : 'application/octet-stream';
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    let link = savedLinks.get(name);
    if (link) {
      URL.revokeObjectURL(link.href);
    } else {
      link = document.createElement('a');
      link.textContent = name;
      link.download = baseName(name);
      const item = document.createElement('li');
      item.append(link);
      byId('saved-files').append(item);
      savedLinks.set(name, link);
    }
    link.href = url;
    byId('download-all').disabled = false;
    download(url, baseName(name));
  }

  // Runs an export of the core into a file of the work folder and offers it.
  function offerMade(make, file, name, type) {
    const path = `${WORK_FOLDER}/${file}`;
    viewer.FS.mkdirTree(WORK_FOLDER);
    showMessage('');
    if (make(path) === 0) downloadBytes(viewer.FS.readFile(path), name, type);
    try {
      viewer.FS.unlink(path);
    } catch {
      // Nothing was written.
    }
    if (state === 'running') canvas.focus();
  }

  byId('download-all').addEventListener('click', () => {
    offerMade((path) => callCore('qzgfxZipFolder', SAVED_FOLDER, path),
              'saved.zip', 'qzgfx-saved.zip', 'application/zip');
  });

  byId('export-sprites').addEventListener('click', () => {
    offerMade((path) => callCore('qzgfxExportSprites', GAME_FOLDER, path),
              'sprites.zip', 'sprites.zip', 'application/zip');
  });

  // The sheet comes as sheet.png, or as pages sheet-001.png, sheet-002.png,
  // ...; each is offered.
  byId('contact-sheet').addEventListener('click', () => {
    const archive = archiveShown;
    const folder = `${WORK_FOLDER}/sheet`;
    viewer.FS.mkdirTree(folder);
    showMessage('');
    const pages = () => viewer.FS.readdir(folder).filter((name) => name !== '.' && name !== '..').sort();
    if (callCore('qzgfxWriteContactSheet', GAME_FOLDER, archive, `${folder}/sheet.png`) === 0) {
      for (const page of pages()) {
        downloadBytes(viewer.FS.readFile(`${folder}/${page}`), `${archive}-${page}`, 'image/png');
      }
    }
    for (const page of pages()) viewer.FS.unlink(`${folder}/${page}`);
    if (state === 'running') canvas.focus();
  });

  // ---- The ways to open a game.

  for (const id of ['open-folder', 'open-files']) {
    const input = byId(id);
    input.addEventListener('change', () => {
      startAudio();
      const entries = chosenFiles(input);
      input.value = '';
      if (entries.length > 0) startGame(layOutUserFiles(entries));
    });
  }

  byId('demo').addEventListener('click', () => {
    startAudio();
    startGame(layOutDemo());
  });

  byId('start-again').addEventListener('click', () => {
    startAudio();
    startGame(async () => {});
  });

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });

  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (!viewer) return;
    startAudio();
    // The entries must be taken while the drop event lasts; where the
    // browser gives none, the files are taken as they are.
    const entries = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
    const files = [...event.dataTransfer.files].map((file) => ({ path: file.name, file }));
    const found = entries.length > 0 ? droppedFiles(entries) : Promise.resolve(files);
    found.then((dropped) => startGame(layOutUserFiles(dropped)),
               (error) => showMessage(`The dropped files cannot be read: ${error.message}`));
  });

  // ---- The viewer's module (qzgfx.js, loaded after this script).

  window.Module = {
    print: (line) => console.log(line),
    printErr: (line) => {
      console.warn(line);
      addMessage(line);
    },
    onRuntimeInitialized() {
      viewer = window.Module;
      const names = viewer.UTF8ToString(viewer._qzgfxGameFiles()).split('\n').filter(Boolean);
      staticFolder = names[0].split('\\')[0];
      gameFiles = names.map((name) => name.split('\\').pop());
      archives = gameFiles.filter((name) => /\.flx$/i.test(name));
      archiveShown = archives[0].replace(/\.flx$/i, '');
      performance.mark('qzgfx-ready');
    },
    onAbort: (what) => showMessage(`The viewer stopped: ${what}`),
  };
})();
