// The page around the viewer: it opens a game for the viewer, shows its
// screen on the canvas and plays its tones. Its parts hand the viewer the
// keys (keys.js), lay out the game's files (intake.js) and offer what is
// saved and exported as downloads (downloads.js); bridge.js joins them to
// the program. Nothing is sent anywhere: the files stay in this page's memory.

import { connect, loaded, textFromProgram } from './bridge.js';
import { downloadCalls, offerDownloads } from './downloads.js';
import { GAME_FOLDER, chosenFiles, droppedFiles, layOutDemo, layOutUserFiles } from './intake.js';
import { askToClose, keyCalls, listen, startRun } from './keys.js';
import { gameLaidOut, offerSpriteTools, showGameState, spriteCalls, takeDrop } from './sprites.js';

const SCREEN_WIDTH = 320;
const SCREEN_HEIGHT = 200;
const TONE_GAIN = 0.1;

const byId = (id) => document.getElementById(id);
const canvas = byId('screen');
const context = canvas.getContext('2d', { alpha: false });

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
  byId('open').hidden = next === 'running';
  byId('start-again').hidden = next !== 'ended';
  canvas.hidden = next === 'ended';
  byId('text-screen').hidden = next !== 'ended';
  for (const id of ['open-folder', 'open-files', 'demo']) byId(id).disabled = false;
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

function startAudio() {
  if (!audio) {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    audio = new AudioContext();
  }
  if (audio.state === 'suspended') audio.resume();
}

function playTone(frequencyHz, seconds) {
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

// ---- The screen at the largest whole scale that fits, in the display's own pixels.

function fitScreen() {
  const area = byId('screen-area');
  const ratio = window.devicePixelRatio || 1;
  const scale = Math.max(1, Math.floor(Math.min(area.clientWidth * ratio / SCREEN_WIDTH,
                                                area.clientHeight * ratio / SCREEN_HEIGHT)));
  canvas.style.width = `${SCREEN_WIDTH * scale / ratio}px`;
  canvas.style.height = `${SCREEN_HEIGHT * scale / ratio}px`;
}

function showScreen(rgba) {
  const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
  context.putImageData(new ImageData(pixels, SCREEN_WIDTH, SCREEN_HEIGHT), 0, 0);
  if (!firstFrameShown) {
    firstFrameShown = true;
    performance.mark('qzgfx-first-frame');
  }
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
// that runs is asked to end first.
function startGame(layOut, isNew = true, keys = []) {
  if (state === 'running') {
    pendingGame = { layOut, isNew, keys };
    askToClose();
    return;
  }
  if (!gameWaiter) return;
  const resolve = gameWaiter;
  gameWaiter = null;
  showMessage('');
  layOut().then(
    () => {
      gameOpen = true;
      gameLaidOut(isNew);
      startRun(keys);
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

function viewerEnded(status, lines) {
  byId('text-screen').textContent = lines;
  setState('ended', status);
  byId('start-again').focus();
}

// ---- The page's parts, joined to the program.

connect({
  gameChosen,
  viewerEnded,
  ...keyCalls,
  nextFrame: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
  showScreen,
  playTone,
  ...downloadCalls,
  ...spriteCalls,
}, {
  ready() {
    downloadCalls.archiveShown(textFromProgram('qzgfxFirstArchive'));
    performance.mark('qzgfx-ready');
  },
  message: addMessage,
  stopped: (what) => showMessage(`The viewer stopped: ${what}`),
});

listen(canvas, { running, gesture: startAudio, fullScreen: toggleFullScreen });
const buttonWork = {
  started: () => showMessage(''),
  done: () => {
    if (running()) canvas.focus();
  },
};
offerDownloads(buttonWork);
offerSpriteTools({ openGame: startGame, ...buttonWork });

new ResizeObserver(fitScreen).observe(byId('screen-area'));
window.addEventListener('resize', fitScreen);
canvas.addEventListener('click', () => canvas.focus());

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
  startGame(async () => {}, false);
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
