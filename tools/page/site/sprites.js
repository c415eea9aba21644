// The sprite tool on the page, in a section of its own: an edited export
// taken back and built into archives that the viewer shows in place of the
// game's (rebuild.js), the animations (animation.js), and the palette, the
// atlas, the Aseprite files and the comparison with the game's own
// (formats.js). Each control
// whose work cannot be done is disabled and says why, in the page's words;
// so are the exports of downloads.js.

import { textFromProgram } from './bridge.js';
import { gameFilesChanged } from './engines.js';
import { GAME_FOLDER } from './intake.js';
import { animateShownEntry, forgetAnimation, offerAnimations } from './animation.js';
import { comparisonFollows, forgetComparison, forgetMade, offerFormats, paletteUnderWay } from './formats.js';
import { forgetRebuilt, importUnderWay, offerRebuild, rebuildFromDrop } from './rebuild.js';

const byId = (id) => document.getElementById(id);

// What the page knows of the game: whether one is open and which of its
// files it has (its archives in the order of the viewer's menu), and the
// archive and frame shown.
const game = {
  open: false,
  paletteThere: false,
  archives: [],
  shown: null,
};

const lines = (text) => text.split('\n').filter(Boolean);

function readGameFiles() {
  const there = new Set(lines(textFromProgram('qzgfxGameFilesThere', GAME_FOLDER)));
  const [palette, ...archives] = lines(textFromProgram('qzgfxGameFileNames'));
  game.paletteThere = there.has(palette);
  // STATIC/QZSHAPES.FLX is the archive QZSHAPES.
  game.archives = archives.map((path) => ({
    name: path.slice(path.lastIndexOf('/') + 1, path.lastIndexOf('.')), there: there.has(path),
  }));
}

const archiveThere = (name) => game.archives.some((archive) => archive.name === name && archive.there);

// ---- Why a control cannot do its work, or '' where it can.

const NO_GAME = 'Open a game first.';

function whyNoExport() {
  if (!game.open) return NO_GAME;
  if (!game.paletteThere) return 'The game has no STATIC\\QZPAL.PAL, whose colours the pictures are in.';
  if (!game.archives.some((archive) => archive.there)) return 'The game has none of its archives.';
  return '';
}

// The sheet and the atlas are of the archive shown, or of the one the
// viewer opens first.
const shownArchive = () => game.shown?.archive ?? game.archives[0]?.name;

function whyNoSheet() {
  const archive = shownArchive();
  return whyNoExport() || (archiveThere(archive) ? '' : `The game has no STATIC\\${archive}.FLX.`);
}

// An edited palette is made from the game's own.
function whyNoPalette() {
  if (!game.open) return NO_GAME;
  if (!game.paletteThere) return 'The game has no STATIC\\QZPAL.PAL to take the colours of.';
  return '';
}

function whyNoImport() {
  if (!game.open) return NO_GAME;
  if (!game.paletteThere) return 'The game has no STATIC\\QZPAL.PAL: the viewer cannot show what an import rebuilds.';
  return '';
}

// Each control with the reason it is disabled, said beside it once for all
// the controls of its section that share it.
function allow(controls, whyElement) {
  const reasons = [];
  for (const [id, why] of controls) {
    const control = byId(id);
    control.disabled = why !== '';
    if (why) {
      control.title = why;
      control.setAttribute('aria-describedby', whyElement);
      if (!reasons.includes(why)) reasons.push(why);
    } else {
      control.removeAttribute('title');
      control.removeAttribute('aria-describedby');
    }
  }
  byId(whyElement).textContent = reasons.join(' ');
}

function showAllowed() {
  allow([['export-sprites', whyNoExport()], ['contact-sheet', whyNoSheet()]], 'exports-why');
  allow([['choose-import-files', whyNoImport()], ['import-files', whyNoImport()],
    ['choose-import-folder', whyNoImport()], ['import-folder', whyNoImport()],
    ['export-animations', whyNoExport()]], 'sprite-tools-why');
  allow([['palette-format', whyNoPalette()], ['export-palette', whyNoPalette()],
    ['choose-palette-into', whyNoPalette()], ['palette-into', whyNoPalette()]], 'palette-why');
  allow([['atlas-layout', whyNoSheet()], ['export-atlas', whyNoSheet()], ['export-aseprite', whyNoExport()],
    ['compare', whyNoExport()]], 'formats-why');
}

// ---- What the page and the viewer tell.

// The viewer's back end tells of each frame it shows.
export const spriteCalls = {
  frameShown(archive, entry, frame) {
    const archiveChanged = game.shown?.archive !== archive;
    game.shown = { archive, entry, frame };
    if (archiveChanged) showAllowed();
    animateShownEntry(game.shown);
    comparisonFollows(game.shown);
  },
};

// Whether a game is open, as the page's state changes.
export function showGameState(open) {
  game.open = open;
  showAllowed();
}

// A game's files are laid out for the viewer: a new game's (isNew), whose
// archives nothing has rebuilt yet, or the same game's again.
export function gameLaidOut(isNew) {
  if (isNew) {
    forgetRebuilt();
    forgetMade();
    game.shown = null;
  } else {
    forgetComparison();
  }
  forgetAnimation();
  gameFilesChanged();
  readGameFiles();
}

// The keys that bring the viewer back to the frame it shows, after it has
// started again: the archive from the menu, the type and the frame.
function keysToShown() {
  const shown = game.shown;
  if (!shown) return [];
  const keys = [];
  const number = game.archives.findIndex(({ name }) => name === shown.archive) + 1;
  if (number > 1) keys.push('F', String(number));
  keys.push('F2', ...String(shown.entry), 'Enter');
  if (shown.frame > 0) keys.push('F3', ...String(shown.frame), 'Enter');
  return keys;
}

// A drop that is an edited export rather than a game is taken here;
// resolves with whether it was.
export function takeDrop(transfer) {
  if (game.archives.length === 0) readGameFiles();
  const manifests = new Set(game.archives.map(({ name }) => `${name}.json`.toLowerCase()));
  return rebuildFromDrop(transfer, (name) => manifests.has(name.toLowerCase()));
}

// Sets up the section's controls; openGame(layOut, isNew, keys) runs the
// viewer on the files that layOut puts in place.
export function offerSpriteTools({ openGame, started, done }) {
  // One change of the game's files at a time: each waits for the viewer
  // to end before it takes the game's place.
  offerRebuild({ openGame, keysToShown, allowed: () => whyNoImport() || paletteUnderWay() });
  offerAnimations({ started, done });
  offerFormats({
    started, done, openGame, keysToShown, shownArchive, shown: () => game.shown,
    allowed: () => whyNoPalette() || importUnderWay(),
  });
  showAllowed();
}
