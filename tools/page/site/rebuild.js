// An edited export taken back, as its zip, its folder or its files, chosen
// or dropped: the engines build the archives again from it with the
// sprite engine's import, the viewer shows them at once in place of the
// game's, at the frame it showed, and each is offered as a download under
// the archive's own name.

import { files, textFromProgram } from './bridge.js';
import { engineFiles, enginesLoaded, loadEngines, textFromEngines, toViewer, withEngines } from './engines.js';
import { GAME_FOLDER, chosenFiles, removeTree } from './intake.js';

// Where what is given is laid out, where the archives are built, and where
// the game's own archives are kept once an import has taken their place.
const GIVEN_FOLDER = '/tmp/qzgfx-given-export';
const REBUILT_FOLDER = '/tmp/qzgfx-rebuilt';
export const KEPT_FOLDER = '/tmp/qzgfx-game-files';
// Of what is given only the kinds of file an export holds are read.
const EXPORT_FILE = /\.(json|png|aseprite|ase|zip)$/i;
// The page holds what is given in its memory, as it holds what a zip
// unpacks to (tools/page/zip_unpack.h).
const MOST_GIVEN_BYTES = 512 * 1024 * 1024;
const MOST_GIVEN_FILES = 100000;
// An export's pictures lie in sprites/QZSHAPES/, some folders down in what
// the user drops.
const DROP_DEPTH = 8;

const byId = (id) => document.getElementById(id);
const rebuiltLinks = [];
let options = null;
let busy = false;
let placing = null;

function megabytes(bytes) {
  return `${Math.ceil(bytes / (1024 * 1024))} MB`;
}

function say(list, text, kind) {
  const item = document.createElement('li');
  item.textContent = text;
  item.className = kind;
  byId(list).append(item);
}

// What the import is doing, in place of what it said before.
function showWork(text) {
  byId('import-messages').replaceChildren();
  say('import-messages', text, 'work');
}

function clearOutcome() {
  byId('import-messages').replaceChildren();
  byId('rebuilt-archives').replaceChildren();
  for (const url of rebuiltLinks.splice(0)) URL.revokeObjectURL(url);
}

// The files of an export among those given, each under its path without
// empty parts; refused, with the reason, where they are more than the page holds.
function exportFilesAmong(entries) {
  const kept = entries.filter(({ path }) => EXPORT_FILE.test(path)).map(({ path, file }) => ({
    path: path.split('/').filter((part) => part !== '' && part !== '.' && part !== '..').join('/'), file,
  })).filter(({ path }) => path !== '');
  const bytes = kept.reduce((sum, { file }) => sum + file.size, 0);
  if (kept.length > MOST_GIVEN_FILES) {
    throw new Error(`The files given are ${kept.length} pictures and manifests; the page takes at most ` +
                    `${MOST_GIVEN_FILES}. Give the export's own folder or its zip.`);
  }
  if (bytes > MOST_GIVEN_BYTES) {
    throw new Error(`The files given come to ${megabytes(bytes)}; the page holds at most ` +
                    `${megabytes(MOST_GIVEN_BYTES)}. Give the export's own folder or its zip.`);
  }
  return kept;
}

// The browser reads only so many files at once; a file costs it the same
// read alone or in a batch joined into one blob.
const FILES_READ_AT_ONCE = 256;

async function layOutGiven(entries) {
  const FS = engineFiles();
  removeTree(GIVEN_FOLDER, FS);
  const read = async ({ path, file }) => {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      throw new Error(`${path} cannot be read: ${error.message}`);
    }
    const target = `${GIVEN_FOLDER}/${path}`;
    FS.mkdirTree(target.slice(0, target.lastIndexOf('/')));
    FS.writeFile(target, bytes);
  };
  for (let at = 0; at < entries.length; at += FILES_READ_AT_ONCE) {
    await Promise.all(entries.slice(at, at + FILES_READ_AT_ONCE).map(read));
  }
}

// The game's files made in madeFolder of the viewer's file system put in
// the place of the game's own, the game's kept: [{ name, file, sameAsGame }],
// or null where they cannot be.
export function placeInGame(madeFolder) {
  const lines = textFromProgram('qzgfxPlaceInGame', madeFolder, GAME_FOLDER, KEPT_FOLDER);
  if (lines === null) return null;
  return lines.split('\n').filter(Boolean).map((line) => {
    const [name, file, same] = line.split('\t');
    return { name, file, sameAsGame: same === 'same' };
  });
}

// Each file put in the game's place (placed, as placeInGame gives them)
// offered under its own name, in the list of that id; the links'
// addresses go into links, for their owner to let go.
export function showPlaced(placed, list, links) {
  for (const { name, file, sameAsGame } of placed) {
    const url = URL.createObjectURL(new Blob([files().readFile(file)], { type: 'application/octet-stream' }));
    links.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    const item = document.createElement('li');
    item.dataset.file = name;
    item.append(link, sameAsGame ? ', byte for byte the game\'s own' : ', shown in place of the game\'s');
    byId(list).append(item);
  }
}

// What the import said of each archive, and those rebuilt offered under their own names.
function showOutcome(outcome, placed) {
  for (const { archive, rebuilt, messages } of outcome.archives) {
    if (!rebuilt) say('import-messages', `${archive}.FLX was not rebuilt:`, 'refusal');
    for (const { warning, text } of messages) say('import-messages', text, warning ? 'warning' : 'refusal');
    const done = placed.find(({ name }) => name === `${archive}.FLX`);
    if (done) showPlaced([done], 'rebuilt-archives', rebuiltLinks);
  }
}

// Marks the steps of an import on the page's time line, for its figures.
function mark(step) {
  performance.mark(`qzgfx-import-${step}`);
}

async function rebuildFrom(entries, control = null) {
  // One import at a time: the next is given once this one has put its archives in place.
  if (busy) {
    say('import-messages', 'An import is under way: give the next one when it is done.', 'refusal');
    return;
  }
  mark('given');
  clearOutcome();
  const why = options.allowed();
  if (why) {
    say('import-messages', why, 'refusal');
    return;
  }
  busy = true;
  try {
    if (!enginesLoaded()) showWork('Loading the sprite tools…');
    await withEngines(control, () => rebuildGiven(entries), (why) => {
      clearOutcome();
      say('import-messages', why, 'refusal');
    });
  } finally {
    busy = false;
  }
}

async function rebuildGiven(entries) {
  try {
    showWork('Reading the files given…');
    await layOutGiven(exportFilesAmong(entries));
  } catch (error) {
    removeTree(GIVEN_FOLDER, engineFiles());
    clearOutcome();
    say('import-messages', error.message, 'refusal');
    return;
  }
  mark('read');
  showWork('Rebuilding the archives…');
  // The page shows that before the program takes its thread.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
  const outcome = JSON.parse(textFromEngines('qzgfxRebuildArchives', GIVEN_FOLDER, REBUILT_FOLDER));
  removeTree(GIVEN_FOLDER, engineFiles());
  // The viewer's program puts them in place.
  toViewer(REBUILT_FOLDER);
  mark('rebuilt');
  clearOutcome();
  if (outcome.problem) say('import-messages', outcome.problem, 'refusal');
  if (!outcome.archives.some(({ rebuilt }) => rebuilt)) {
    showOutcome(outcome, []);
    return;
  }
  const keys = options.keysToShown();
  // The import is done once its archives are in place, after the viewer
  // that runs has ended, or once another game is opened in its stead.
  await new Promise((resolve) => {
    placing = resolve;
    options.openGame(async () => {
      try {
        const placed = placeInGame(REBUILT_FOLDER);
        if (!placed) {
          throw new Error("The rebuilt archives cannot take the place of the game's: the page's memory is full.");
        }
        showOutcome(outcome, placed);
        removeTree(REBUILT_FOLDER);
        mark('placed');
      } finally {
        resolve();
      }
    }, false, keys);
  });
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function walkDropped(entry, prefix, depth, found) {
  const path = prefix + entry.name;
  if (entry.isFile) {
    if (EXPORT_FILE.test(path)) found.push({ path, file: await new Promise((resolve, reject) => entry.file(resolve, reject)) });
  } else if (entry.isDirectory && depth < DROP_DEPTH) {
    const reader = entry.createReader();
    for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader)) {
      for (const child of batch) await walkDropped(child, `${path}/`, depth + 1, found);
    }
  }
}

// Why another change of the game's files must wait, or ''.
export function importUnderWay() {
  return busy ? 'An import is under way: give the palette when it is done.' : '';
}

// Another game's files are laid out: nothing rebuilt is of it.
export function forgetRebuilt() {
  placing?.();
  clearOutcome();
  removeTree(KEPT_FOLDER);
  removeTree(REBUILT_FOLDER);
}

// Takes a drop that holds an export (a zip, or a manifest by its name); the
// entries must be taken while the drop event lasts. Resolves with whether
// it was one.
export function rebuildFromDrop(transfer, isManifest) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  const plain = entries.length > 0 ? null : [...transfer.files].map((file) => ({ path: file.name, file }));
  return (async () => {
    let found = plain;
    if (!found) {
      found = [];
      for (const entry of entries) await walkDropped(entry, '', 1, found);
    }
    const name = (path) => path.slice(path.lastIndexOf('/') + 1);
    if (!found.some(({ path }) => /\.zip$/i.test(path) || isManifest(name(path)))) return false;
    await rebuildFrom(found);
    return true;
  })();
}

// Sets up the choosers. openGame(layOut, isNew, keys) runs the viewer again
// once layOut has put the files in place, with the keys that bring back the
// frame shown (keysToShown); allowed says why an import cannot be done now,
// or ''.
export function offerRebuild(given) {
  options = given;
  for (const id of ['import-files', 'import-folder']) {
    const input = byId(id);
    // The input stays out of sight behind a button in the page's words.
    // The engines start loading while the user chooses.
    byId(`choose-${id}`).addEventListener('click', () => {
      loadEngines().catch(() => {});
      input.click();
    });
    input.addEventListener('change', () => {
      const entries = chosenFiles(input);
      input.value = '';
      if (entries.length > 0) rebuildFrom(entries, byId(`choose-${id}`));
    });
  }
}
