// Animations as `qzgfx-sprites anim` writes them: the shown entry's, playing
// in the sidebar, and every entry's of the game's archives as a zip of GIFs.
// The engines make them; the sidebar's first one waits for the game's first
// frame to be shown, so that loading the engines never holds that up.

import { downloadBytes } from './downloads.js';
import { afterScreenShown, callEngines, engineFiles, textFromEngines, withEngines } from './engines.js';
import { GAME_FOLDER, removeTree } from './intake.js';

const ENTRY_FOLDER = '/tmp/qzgfx-entry-animation';
const ZIP_FILE = '/tmp/qzgfx-animations.zip';
// The animation is made once the user stops on an entry, not for each one
// passed on the way.
const SETTLE_MS = 120;
const MOST_SCALE = 4;

const byId = (id) => document.getElementById(id);
let animated = '';
let waiting = null;
let url = null;

function show(shown, gif) {
  const figure = byId('animation');
  const picture = byId('animation-picture');
  if (url) URL.revokeObjectURL(url);
  url = gif ? URL.createObjectURL(new Blob([gif], { type: 'image/gif' })) : null;
  picture.hidden = !gif;
  if (url) {
    picture.src = url;
    // As large as its box holds, by whole pixels, up to four times; one
    // larger than the box at 1x is shown smaller, whole.
    picture.onload = () => {
      const caption = byId('animation-caption');
      const width = figure.clientWidth;
      const height = figure.clientHeight - caption.offsetHeight;
      const scale = Math.max(1, Math.min(MOST_SCALE, Math.floor(width / picture.naturalWidth),
                                         Math.floor(height / picture.naturalHeight)));
      picture.style.width = `${picture.naturalWidth * scale}px`;
      picture.style.height = `${picture.naturalHeight * scale}px`;
    };
  } else {
    picture.removeAttribute('src');
  }
  picture.alt = gif ? `The frames of type ${shown.entry} of ${shown.archive} in turn` : '';
  byId('animation-caption').textContent = gif
    ? `Type ${shown.entry} of ${shown.archive}`
    : `Type ${shown.entry} of ${shown.archive} has one frame: nothing to animate.`;
  figure.dataset.shows = `${shown.archive} ${shown.entry}`;
  delete figure.dataset.waiting;
}

const keyOf = (shown) => `${shown.archive} ${shown.entry}`;

// Where the engines cannot be loaded, the caption says so.
function cannotAnimate(why) {
  byId('animation-caption').textContent = why;
  byId('animation-picture').hidden = true;
  delete byId('animation').dataset.waiting;
}

function animate(shown) {
  waiting = null;
  withEngines(null, () => {
    // The user moved on, or another game came, while the engines loaded.
    if (keyOf(shown) !== animated) return;
    const path = textFromEngines('qzgfxAnimateEntry', GAME_FOLDER, shown.archive, shown.entry, ENTRY_FOLDER);
    show(shown, path ? engineFiles().readFile(path) : null);
    removeTree(ENTRY_FOLDER, engineFiles());
  }, cannotAnimate);
}

// The viewer shows a frame: the animation follows once it has stayed on the
// entry a moment, and is made again only for another entry.
export function animateShownEntry(shown) {
  const key = keyOf(shown);
  if (key === animated) return;
  animated = key;
  clearTimeout(waiting);
  waiting = setTimeout(() => afterScreenShown(() => animate(shown)), SETTLE_MS);
}

// The game or its archives changed: the animation shown is no longer theirs.
export function forgetAnimation() {
  animated = '';
  clearTimeout(waiting);
  waiting = null;
}

// Sets up the button for the zip; started and done are called around its work.
export function offerAnimations({ started, done }) {
  const button = byId('export-animations');
  button.addEventListener('click', () => {
    started();
    withEngines(button, () => {
      if (callEngines('qzgfxExportAnimations', GAME_FOLDER, ZIP_FILE) === 0) {
        downloadBytes(engineFiles().readFile(ZIP_FILE), 'animations.zip', 'application/zip');
        engineFiles().unlink(ZIP_FILE);
      }
    }).finally(done);
  });
}
