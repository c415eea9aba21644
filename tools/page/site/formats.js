// What the sprite tool writes for the editors, on the page: the game
// palette in an editor's format and an edited one taken back into the
// game's QZPAL.PAL, shown at once (`palette`, `palette --into`); the atlas
// of the archive shown (`atlas`); the export with its Aseprite files
// (`export --with-aseprite`); and the game as it is now against the game as
// it was opened (`diff --pictures`), with the pictures of the frame shown.

import { downloadBytes } from './downloads.js';
import { callEngines, engineFiles, enginesLoaded, loadEngines, textFromEngines, toViewer, withEngines }
  from './engines.js';
import { GAME_FOLDER, removeTree } from './intake.js';
import { KEPT_FOLDER, placeInGame, showPlaced } from './rebuild.js';

const WORK_FOLDER = '/tmp/qzgfx-formats';
const GIVEN_PALETTE_FOLDER = '/tmp/qzgfx-given-palette';
const MADE_FOLDER = '/tmp/qzgfx-made-palette';
const PICTURES_FOLDER = '/tmp/qzgfx-diff-pictures';
// The name each format is downloaded under: a JASC palette is a .pal, which
// is not the game's own QZPAL.PAL.
const PALETTE_FILES = { gpl: 'palette.gpl', jasc: 'palette.pal', act: 'palette.act', hex: 'palette.hex', png: 'palette.png' };
const MOST_SCALE = 4;
const TYPES = { png: 'image/png', zip: 'application/zip' };

const byId = (id) => document.getElementById(id);
let options = null;
let pictureLinks = [];
let compared = false;
// Whether an edited palette waits for the viewer to end to take its place.
let placingPalette = false;
let pictured = '';
const paletteLinks = [];

function say(list, text, kind) {
  const item = document.createElement('li');
  item.textContent = text;
  item.className = kind;
  byId(list).append(item);
}

function sayAll(list, messages) {
  for (const { warning, text } of messages) say(list, text, warning ? 'warning' : 'refusal');
}

function typeOf(name) {
  return TYPES[name.slice(name.lastIndexOf('.') + 1)] ?? 'application/octet-stream';
}

// Runs make(path) of the engines into a file of their work folder, once
// they are loaded (the control pressed says so meanwhile), and offers what
// it wrote.
function offerMade(control, make, name) {
  options.started();
  withEngines(byId(control), () => {
    const FS = engineFiles();
    removeTree(WORK_FOLDER, FS);
    FS.mkdirTree(WORK_FOLDER);
    const path = `${WORK_FOLDER}/${name}`;
    if (make(path) === 0) downloadBytes(FS.readFile(path), name, typeOf(name));
    removeTree(WORK_FOLDER, FS);
  }).finally(options.done);
}

// ---- The palette.

function exportPalette() {
  const format = byId('palette-format').value;
  offerMade('export-palette', (path) => callEngines('qzgfxWritePalette', GAME_FOLDER, format, path),
            PALETTE_FILES[format]);
}

function forgetPalette() {
  byId('palette-messages').replaceChildren();
  for (const url of paletteLinks.splice(0)) URL.revokeObjectURL(url);
}

// The edited palette made into the game's QZPAL.PAL; true once it is handed
// to the viewer's next start, which puts it in place.
async function makePalette(file) {
  const FS = engineFiles();
  removeTree(GIVEN_PALETTE_FOLDER, FS);
  FS.mkdirTree(GIVEN_PALETTE_FOLDER);
  // The name says the format; a name of the user's own is kept to one part.
  const given = `${GIVEN_PALETTE_FOLDER}/${file.name.replaceAll('/', '_')}`;
  try {
    FS.writeFile(given, new Uint8Array(await file.arrayBuffer()));
  } catch (error) {
    say('palette-messages', `${file.name} cannot be read: ${error.message}`, 'refusal');
    return false;
  }
  const outcome = JSON.parse(textFromEngines('qzgfxPaletteInto', GAME_FOLDER, given, MADE_FOLDER));
  removeTree(GIVEN_PALETTE_FOLDER, FS);
  sayAll('palette-messages', outcome.messages);
  if (!outcome.made) {
    say('palette-messages', 'The game\'s palette is as it was.', 'refusal');
    removeTree(MADE_FOLDER, FS);
    return false;
  }
  // The viewer's program puts it in place.
  toViewer(MADE_FOLDER);
  // The viewer starts again on the new palette, at the frame it showed.
  options.openGame(async () => {
    placingPalette = false;
    const placed = placeInGame(MADE_FOLDER);
    removeTree(MADE_FOLDER);
    if (!placed) {
      say('palette-messages', 'The palette cannot take the place of the game\'s: the page\'s memory is full.', 'refusal');
      return;
    }
    showPlaced(placed, 'palette-messages', paletteLinks);
  }, false, options.keysToShown());
  return true;
}

async function paletteInto(file) {
  if (placingPalette) {
    say('palette-messages', 'A palette is being put in place: give the next one when it is done.', 'refusal');
    return;
  }
  forgetPalette();
  const why = options.allowed();
  if (why) {
    say('palette-messages', why, 'refusal');
    return;
  }
  // From here until it is in place an import waits.
  placingPalette = true;
  let handedOver = false;
  try {
    handedOver = await withEngines(byId('choose-palette-into'), () => makePalette(file),
                                   (why) => say('palette-messages', why, 'refusal'));
  } finally {
    if (!handedOver) placingPalette = false;
  }
}

// ---- The atlas and the Aseprite files.

function exportAtlas() {
  const archive = options.shownArchive();
  const layout = byId('atlas-layout').value;
  offerMade('export-atlas', (path) => callEngines('qzgfxWriteAtlas', GAME_FOLDER, archive, layout, path),
            `${archive}-atlas.zip`);
}

function exportWithAseprite() {
  offerMade('export-aseprite', (path) => callEngines('qzgfxExportSprites', GAME_FOLDER, path, 1), 'sprites.zip');
}

// ---- The game as it is against the game as it was opened.

function forgetPictures() {
  pictured = '';
  for (const url of pictureLinks) URL.revokeObjectURL(url);
  pictureLinks = [];
  byId('diff-pictures').replaceChildren();
}

// The picture of the frame shown, as `diff --pictures` names it:
// QZSHAPES/0005_02.png, where that frame changed; the pictures stay in the
// page's memory while the comparison is shown.
function showPictureOf(shown) {
  forgetPictures();
  if (!shown) return;
  pictured = `${shown.archive} ${shown.entry} ${shown.frame}`;
  const name = `${String(shown.entry).padStart(4, '0')}_${String(shown.frame).padStart(2, '0')}.png`;
  const path = `${PICTURES_FOLDER}/${shown.archive}/${name}`;
  if (!enginesLoaded() || !engineFiles().analyzePath(path).exists) return;
  const url = URL.createObjectURL(new Blob([engineFiles().readFile(path)], { type: 'image/png' }));
  pictureLinks.push(url);
  const picture = document.createElement('img');
  // As large as the side panel holds it, by whole pixels, up to four times.
  picture.onload = () => {
    const room = byId('diff-pictures').clientWidth;
    const scale = Math.max(1, Math.min(MOST_SCALE, Math.floor(room / picture.naturalWidth)));
    picture.style.width = `${picture.naturalWidth * scale}px`;
  };
  picture.src = url;
  picture.alt = `Frame ${shown.frame} of type ${shown.entry} of ${shown.archive}: as the game had it, as it is now, `
                + 'and where they differ';
  picture.dataset.picture = `${shown.archive}/${name}`;
  byId('diff-pictures').append(picture);
}

async function compare() {
  forgetComparison();
  options.started();
  const outcome = await withEngines(
    byId('compare'), () => JSON.parse(textFromEngines('qzgfxDiffWithOwn', GAME_FOLDER, KEPT_FOLDER, PICTURES_FOLDER)),
    (why) => say('diff-messages', why, 'refusal'));
  options.done();
  if (!outcome) return;
  sayAll('diff-messages', outcome.messages);
  const report = byId('diff-report');
  report.textContent = outcome.status === 0 ? 'The game draws as it did when it was opened.' : outcome.report;
  report.dataset.status = outcome.status;
  report.hidden = false;
  compared = outcome.status === 1;
  showPictureOf(options.shown());
}

// The viewer shows another frame: the comparison's picture is of it.
export function comparisonFollows(shown) {
  if (compared && pictured !== `${shown.archive} ${shown.entry} ${shown.frame}`) showPictureOf(shown);
}

// Another game's files are laid out: nothing made is of it.
export function forgetMade() {
  placingPalette = false;
  removeTree(MADE_FOLDER);
  forgetPalette();
  forgetComparison();
}

// Why an import must wait, or ''.
export function paletteUnderWay() {
  return placingPalette ? 'A palette is being put in place: give the sprites when it is done.' : '';
}

// The game's files changed: what was compared is not of them.
export function forgetComparison() {
  compared = false;
  if (enginesLoaded()) removeTree(PICTURES_FOLDER, engineFiles());
  forgetPictures();
  byId('diff-messages').replaceChildren();
  byId('diff-report').replaceChildren();
  byId('diff-report').hidden = true;
}

// Sets up the controls: started and done around each one's work, openGame
// and keysToShown as the import has them, shown and shownArchive the frame
// and archive the viewer shows, allowed why a palette cannot be taken now.
export function offerFormats(given) {
  options = given;
  byId('export-palette').addEventListener('click', exportPalette);
  const input = byId('palette-into');
  // The engines start loading while the user chooses.
  byId('choose-palette-into').addEventListener('click', () => {
    loadEngines().catch(() => {});
    input.click();
  });
  input.addEventListener('change', () => {
    const [file] = input.files;
    input.value = '';
    if (file) paletteInto(file);
  });
  byId('export-atlas').addEventListener('click', exportAtlas);
  byId('export-aseprite').addEventListener('click', exportWithAseprite);
  byId('compare').addEventListener('click', compare);
}
