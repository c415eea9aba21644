// The engines' program (qzgfx-engines.js: the sprite engine, zip files and
// the rest that only the page's buttons use), loaded the first time a
// control needs it rather than with the page, so that a visit shows the
// game's first frame sooner. It has a file system of its own, into which
// the game's files are copied from the viewer's before each piece of work
// whenever they have changed since the last; what it makes is copied back
// or offered from there.

import { callModule, files as viewerFiles } from './bridge.js';
import { GAME_FOLDER, copyTree, removeTree } from './intake.js';

const PROGRAM = './qzgfx-engines.js';
const LOADING = 'Loading…';

let engines = null;
let loading = null;
let attempts = 0;
let message = () => {};
// The viewer's folders that the engines read, and whether they have
// changed since they were last copied.
let sharedFolders = [];
let gameChanged = true;

// The engines' file system.
export function engineFiles() {
  return engines.FS;
}

// Calls one of the engines' functions with text (and number) arguments.
export function callEngines(name, ...texts) {
  return callModule(engines, name, ...texts);
}

// The same for a function that gives text.
export function textFromEngines(name, ...texts) {
  return engines.UTF8ToString(callEngines(name, ...texts));
}

// The game's files in the viewer's folder changed (another game, or one of
// its files put in place): they are copied again before the next work.
export function gameFilesChanged() {
  gameChanged = true;
}

// Copies the game's folder and the viewer's other folders the engines
// read into the engines' file system, where they changed since the last time.
function shareGame() {
  if (!gameChanged) return;
  for (const folder of [GAME_FOLDER, ...sharedFolders]) toEngines(folder);
  gameChanged = false;
}

// Copies a folder of the engines' file system into the viewer's, in place
// of what the viewer had there.
export function toViewer(folder) {
  removeTree(folder);
  copyTree(folder, engines.FS, viewerFiles());
  removeTree(folder, engines.FS);
}

// Copies a folder of the viewer's into the engines' file system.
export function toEngines(folder) {
  removeTree(folder, engines.FS);
  copyTree(folder, viewerFiles(), engines.FS);
}

// The service worker keeps the engines for offline use once they have been
// used (a first visit does not fetch them before the game is shown).
function keepForOffline() {
  navigator.serviceWorker?.ready.then((registration) => registration.active?.postMessage('keep the engines'))
    .catch(() => {});
}

// Loads the engines once; every call while they load waits for the same
// load, and a failed one is tried again at the next call.
export function loadEngines() {
  if (engines) return Promise.resolve();
  if (!loading) {
    // A browser may keep a failed import's answer: a new attempt asks anew.
    attempts += 1;
    loading = import(attempts > 1 ? `${PROGRAM}?attempt=${attempts}` : PROGRAM).then((module) => module.default({
      print: (line) => console.log(line),
      // What the runtime says of a failed load is said once, in the page's words.
      printErr: (line) => {
        console.warn(line);
        if (engines) message(line);
      },
    })).then((program) => {
      engines = program;
      performance.mark('qzgfx-engines-ready');
      keepForOffline();
    }, (error) => {
      loading = null;
      throw new Error('The sprite tools could not be loaded, so nothing was made: ' +
                      `${error.message || error}. Press the button again to try once more.`);
    });
  }
  return loading;
}

export const enginesLoaded = () => engines !== null;

// Work that waits for the page's first game to be shown.
let screenShown = null;
const shown = new Promise((resolve) => {
  screenShown = resolve;
});
export const afterScreenShown = (work) => shown.then(work);

// The page has shown a game's first frame.
export function gameShown() {
  screenShown();
}

// Runs work once the engines are loaded and have the game's files; while
// they load the control (where one was pressed) says so, and a failed load
// is said (by fail, or on the page) with the control usable again. Resolves
// with what work gave, or undefined where the engines could not be loaded.
export async function withEngines(control, work, fail = message) {
  if (!engines) {
    // A second press while the first waits for the load adds nothing.
    if (control?.dataset.label !== undefined) return undefined;
    if (control) {
      control.dataset.label = control.textContent;
      control.textContent = LOADING;
      control.setAttribute('aria-busy', 'true');
    }
    try {
      await loadEngines();
    } catch (error) {
      fail(error.message);
      return undefined;
    } finally {
      if (control) {
        control.textContent = control.dataset.label;
        delete control.dataset.label;
        control.removeAttribute('aria-busy');
      }
    }
  }
  shareGame();
  return work();
}

// Sets up the engines' messages (each line they write on standard error)
// and the viewer's folders, beside the game's, that they read.
export function setUpEngines({ said, folders }) {
  message = said;
  sharedFolders = folders;
}
