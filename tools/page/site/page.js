// The page around the viewer: it opens a game for the viewer, shows its
// screen on the canvas and plays its tones. Its parts hand the viewer the
// keys (keys.js), lay out the game's files (intake.js) and offer what is
// saved and exported as downloads (downloads.js); bridge.js joins them to
// the viewer's program, engines.js to the engines' program that the buttons
// load. Nothing is sent anywhere: the files stay in this page's memory.

import { connect, loaded, textFromProgram } from './bridge.js';
import { downloadCalls, offerDownloads } from './downloads.js';
import { gameShown, setUpEngines } from './engines.js';
import { GAME_FOLDER, chosenFiles, droppedFiles, layOutDemo, layOutKeptFiles, layOutUserFiles } from './intake.js';
import { askToClose, keyCalls, listen, startRun } from './keys.js';
import { KEPT_FOLDER } from './rebuild.js';
import { gameOpened, setUpRemembering } from './remembering.js';
import { gameLaidOut, offerSpriteTools, showGameState, spriteCalls, takeDrop } from './sprites.js';

const SCREEN_WIDTH = 320;
const SCREEN_HEIGHT = 200;
const TONE_GAIN = 0.1;

// Where the browser lacks a folder chooser, Files and a drop still work.
const FOLDERS_CHOSEN = 'webkitdirectory' in document.createElement('input');

const byId = (id) => document.getElementById(id);
const canvas = byId('screen');
// Desynchronized: the screen's changes go to the display without waiting
// for the rest of the page to be drawn again, as the flashing needs.
const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

let state = null;
let gameOpen = false;
let gameWaiter = null;
let pendingGame = null;
let firstFrameShown = false;
let audio = null;
let toneEnd = 0;

// ---- The page's state, for the user and for a page or test around it.

function setState(next, exitStatus) {
  state = next;
  document.body.dataset.state = next;
  if (exitStatus === undefined) delete document.body.dataset.exitStatus;
  else document.body.dataset.exitStatus = String(exitStatus);
  byId('start-again').hidden = next !== 'ended';
  canvas.hidden = next === 'ended';
  byId('text-screen').hidden = next !== 'ended';
  for (const id of ['choose-folder', 'choose-files', 'open-files', 'demo']) byId(id).disabled = false;
  byId('open-folder').disabled = !FOLDERS_CHOSEN;
  byId('choose-folder').disabled = !FOLDERS_CHOSEN;
  showGameState(gameOpen);
  fitScreen();
}

function showMessage(text) {
  byId('message').textContent = text;
}

function addMessage(text) {
  const message = byId('message');
  message.textContent = message.textContent ? `${message.textContent}\n${text}` : text;
}

const running = () => state === 'running';

// ---- Sound, which may start only after the user has done something on the page.

let audioWanted = false;
let audioComing = false;

function makeAudio() {
  const AudioContext = window.AudioContext || window.webkitAudioContext;
  if (!audio && AudioContext) audio = new AudioContext();
}

// Making the sound's context can hold the page up for a good part of a
// second where the machine has no sound device: it is made once the screen
// has changed after the first thing the user did and that change has been
// shown (so that a game's first frame never waits for it), or when the
// first tone sounds, and resumed in a later gesture where the browser made
// it suspended.
function startAudio() {
  if (audio) {
    if (audio.state === 'suspended') audio.resume();
  } else {
    audioWanted = true;
  }
}

function makeAudioOnceShown() {
  if (!audioWanted || audio || audioComing) return;
  audioComing = true;
  requestAnimationFrame(() => setTimeout(makeAudio, 0));
}

function playTone(frequencyHz, seconds) {
  if (audioWanted) makeAudio();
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
}

// ---- The screen at the largest whole scale that fits, in the display's own
// pixels, with the side panel beside it or below it, whichever leaves the
// screen the larger scale (beside where both do alike); the panel takes what
// the screen leaves, and scrolls where that is too little for it.

// The least room the side panel is given, in CSS pixels.
const SIDE_WIDTH_LEAST = 240;
const SIDE_HEIGHT_LEAST = 150;
// The most it takes beside the screen; the rest is the screen's, on black.
const SIDE_WIDTH_MOST = 384;

// The largest whole scale, in the display's pixels, that fits width x height
// CSS pixels; 0 where not even the display's own pixels fit.
function wholeScale(width, height, ratio) {
  return Math.floor(Math.min(width * ratio / SCREEN_WIDTH, height * ratio / SCREEN_HEIGHT));
}

// The side panel's place and size, and the screen's scale, for a window of
// width x height CSS pixels of which the touch keys take touchHeight.
function chooseLayout(width, height, touchHeight, ratio) {
  const free = height - touchHeight;
  const beside = wholeScale(width - SIDE_WIDTH_LEAST, free, ratio);
  const below = wholeScale(width, free - SIDE_HEIGHT_LEAST, ratio);
  if (beside >= below && beside >= 1) {
    return { place: 'beside', scale: beside,
             side: Math.min(SIDE_WIDTH_MOST, width - SCREEN_WIDTH * beside / ratio) };
  }
  const scale = Math.max(1, below);
  return { place: 'below', scale, side: Math.max(SIDE_HEIGHT_LEAST, free - SCREEN_HEIGHT * scale / ratio) };
}

function fitScreen() {
  const ratio = window.devicePixelRatio || 1;
  const touchKeys = byId('touch-keys');
  const { place, scale, side } = chooseLayout(document.documentElement.clientWidth,
                                              document.documentElement.clientHeight,
                                              touchKeys.offsetHeight, ratio);
  document.body.classList.toggle('beside', place === 'beside');
  document.body.classList.toggle('below', place === 'below');
  document.body.style.setProperty('--side-size', `${Math.floor(side)}px`);
  canvas.style.width = `${SCREEN_WIDTH * scale / ratio}px`;
  canvas.style.height = `${SCREEN_HEIGHT * scale / ratio}px`;
  document.body.dataset.scale = String(scale);
}

// Puts the part of the screen that changed on the canvas.
function showScreen(rgba, { left, top, width, height }) {
  const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
  context.putImageData(new ImageData(pixels, SCREEN_WIDTH, SCREEN_HEIGHT), 0, 0, left, top, width, height);
  if (!firstFrameShown) {
    firstFrameShown = true;
    performance.mark('qzgfx-first-frame');
    gameShown();
  }
  makeAudioOnceShown();
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (byId('screen-area').requestFullscreen) {
    byId('screen-area').requestFullscreen().catch(() => {});
  }
}

// ---- Opening a game.

// Starts the viewer on the files that layOut puts into the game's folder,
// a new game (isNew) or the same again, with keys to press first; a viewer
// that runs is asked to end first, as closing its window would, the game
// waits for the program to ask for one, and a game given while another is
// still laid out comes after it: the last one given is the one shown.
function startGame(layOut, isNew = true, keys = []) {
  if (state === 'running' || state === null) {
    pendingGame = { layOut, isNew, keys };
    if (state === 'running') askToClose();
    return;
  }
  // Another game is being laid out.
  if (!gameWaiter) {
    pendingGame = { layOut, isNew, keys };
    return;
  }
  const resolve = gameWaiter;
  gameWaiter = null;
  showMessage('');
  layOut().then(
    () => {
      gameOpen = true;
      gameOpened(isNew);
      gameLaidOut(isNew);
      startRun(keys);
      firstFrameShown = false;
      setState('running');
      canvas.focus();
      resolve(GAME_FOLDER);
      if (pendingGame) askToClose();
    },
    (error) => {
      gameWaiter = resolve;
      addMessage(error.message);
      if (pendingGame) {
        const next = pendingGame;
        pendingGame = null;
        startGame(next.layOut, next.isNew, next.keys);
      }
    },
  );
}

function gameChosen() {
  if (state === null) setState('waiting');
  return new Promise((resolve) => {
    gameWaiter = resolve;
    if (pendingGame) {
      const { layOut, isNew, keys } = pendingGame;
      pendingGame = null;
      startGame(layOut, isNew, keys);
    }
  });
}

// The status rows as text, read out by assistive technology when they change.
function statusRowsShown(text) {
  byId('status-rows').textContent = text;
}

function viewerEnded(status, lines) {
  byId('text-screen').textContent = lines;
  setState('ended', status);
  byId('start-again').focus();
}

// ---- The page kept for offline use by its service worker, once it has loaded.

// Each visit asks the server for a new build, which the worker keeps and
// hands over at a later visit (service-worker.js).
function keepPageForOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js').then((registration) => registration.update()).catch(
    (error) => console.warn(`The page is not kept for offline use: ${error.message}`));
}

// ---- The page's parts, joined to the program.

connect({
  gameChosen,
  viewerEnded,
  ...keyCalls,
  nextFrame: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
  showScreen,
  statusRowsShown,
  playTone,
  ...downloadCalls,
  ...spriteCalls,
}, {
  ready() {
    downloadCalls.archiveShown(textFromProgram('qzgfxFirstArchive'));
    performance.mark('qzgfx-ready');
    keepPageForOffline();
  },
  message: addMessage,
  stopped: (what) => showMessage(`The viewer stopped: ${what}`),
});

// The engines read the game's own files kept where an import or a palette took their place.
setUpEngines({ said: addMessage, folders: [KEPT_FOLDER] });

listen(canvas, { running, gesture: startAudio, fullScreen: toggleFullScreen });
const buttonWork = {
  started: () => showMessage(''),
  done: () => {
    if (running()) canvas.focus();
  },
};
offerDownloads(buttonWork);
offerSpriteTools({ openGame: startGame, ...buttonWork });

window.addEventListener('resize', fitScreen);
canvas.addEventListener('click', () => canvas.focus());

// ---- The ways to open a game.

if (!FOLDERS_CHOSEN) {
  byId('open-note').textContent = 'This browser cannot choose a folder: choose the game\'s four files with ' +
                                  'Files, or drop its folder on the page.';
  byId('open-note').hidden = false;
}

// The inputs stay out of sight behind buttons that carry the page's own words.
for (const [button, input] of [['choose-folder', 'open-folder'], ['choose-files', 'open-files']]) {
  byId(button).addEventListener('click', () => byId(input).click());
}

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
  startGame(async () => {}, false);
});

// The game remembered on an earlier visit opens once the program can run it.
setUpRemembering().then((kept) => {
  if (kept && !pendingGame && state !== 'running') {
    startGame(layOutKeptFiles(kept), false);
  }
});

document.addEventListener('dragover', (event) => {
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
});

document.addEventListener('drop', (event) => {
  event.preventDefault();
  if (!loaded()) return;
  startAudio();
  // An edited export goes to the sprite tools; anything else opens a game.
  const dropped = droppedFiles(event.dataTransfer);
  takeDrop(event.dataTransfer).then((taken) => (taken ? null : dropped.then((files) => startGame(layOutUserFiles(files)))))
    .catch((error) => showMessage(`The dropped files cannot be read: ${error.message}`));
});
