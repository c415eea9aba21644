// The game's files into the viewer's folder: from the files the user chose
// or dropped, of which only the game's own are read, placed as the program
// finds them (as the viewer finds a game's files on the desktop); or the
// demo's, which come with the page.

import { files, textFromProgram } from './bridge.js';

// Where the viewer runs, and where the names of the files given are laid out.
export const GAME_FOLDER = '/game';
const GIVEN_FOLDER = '/tmp/qzgfx-given';
// The page keeps each file whole in memory.
const LARGEST_FILE_BYTES = 1024 * 1024 * 1024;
// A dropped folder is walked only as deep as the game's files can lie:
// the folder, STATIC in it, and its files.
const DROP_DEPTH = 3;

// Removes a file or a folder with all it holds from a program's file
// system (the viewer's, by default).
export function removeTree(path, FS = files()) {
  let node;
  try {
    node = FS.lstat(path);
  } catch {
    return;
  }
  if (FS.isDir(node.mode)) {
    for (const name of FS.readdir(path)) {
      if (name !== '.' && name !== '..') removeTree(`${path}/${name}`, FS);
    }
    FS.rmdir(path);
  } else {
    FS.unlink(path);
  }
}

// Copies a file or a folder with all it holds from one program's file
// system into the same place of another's; nothing where there is none.
export function copyTree(path, from, to) {
  let node;
  try {
    node = from.lstat(path);
  } catch {
    return;
  }
  if (from.isDir(node.mode)) {
    to.mkdirTree(path);
    for (const name of from.readdir(path)) {
      if (name !== '.' && name !== '..') copyTree(`${path}/${name}`, from, to);
    }
  } else if (from.isLink(node.mode)) {
    to.symlink(from.readlink(path), path);
  } else {
    to.mkdirTree(path.slice(0, path.lastIndexOf('/')) || '/');
    // The copy read is handed over whole, not copied once more: a game's
    // archive can be most of the page's memory.
    const bytes = from.readFile(path);
    const stream = to.open(path, 'w');
    try {
      to.write(stream, bytes, 0, bytes.length, 0, true);
    } finally {
      to.close(stream);
    }
  }
}

// The game's files as they were laid out, by their paths below the game's
// folder: what the page remembers of the game.
let gamePaths = [];

// The game's files that were laid out for the viewer, as they are now.
export function gameFiles() {
  return gamePaths.map((path) => ({ path, bytes: files().readFile(`${GAME_FOLDER}/${path}`) }));
}

// The viewer of the last game ran in its folder, which cannot go while it
// is the current one.
function clearGameFolder() {
  files().chdir('/');
  removeTree(GAME_FOLDER);
  files().mkdirTree(GAME_FOLDER);
}

// The game's own files among the entries given ({ path, file }), each with
// its place below the game's folder, in the entries' order: the program
// finds them among the entries' names, which it is given as files that
// hold each entry's number.
function gameFilesAmong(entries) {
  const FS = files();
  removeTree(GIVEN_FOLDER);
  entries.forEach(({ path }, number) => {
    const target = [GIVEN_FOLDER, ...path.split('/').filter(Boolean)].join('/');
    FS.mkdirTree(target.slice(0, target.lastIndexOf('/')));
    FS.writeFile(target, String(number));
  });
  const lines = textFromProgram('qzgfxPlaceGameFiles', GIVEN_FOLDER).split('\n').filter(Boolean);
  removeTree(GIVEN_FOLDER);
  return lines.map((line) => {
    const space = line.indexOf(' ');
    return { number: Number(line.slice(0, space)), path: line.slice(space + 1) };
  }).sort((a, b) => a.number - b.number).map(({ number, path }) => ({ path, file: entries[number].file }));
}

function megabytes(bytes) {
  return `${Math.ceil(bytes / (1024 * 1024))} MB`;
}

// Lays out the game's files among the entries; fails, with the game's
// folder as it was, on a file too large for the page.
export function layOutUserFiles(entries) {
  return async () => {
    const placed = gameFilesAmong(entries);
    for (const { file } of placed) {
      if (file.size > LARGEST_FILE_BYTES) {
        throw new Error(`${file.name} is too large for the page (${megabytes(file.size)}; ` +
                        `it holds files of up to ${megabytes(LARGEST_FILE_BYTES)}).`);
      }
    }
    const contents = await Promise.all(placed.map(async ({ path, file }) => ({
      path, bytes: new Uint8Array(await file.arrayBuffer()),
    })));
    layOut(contents);
  };
}

function layOut(contents) {
  clearGameFolder();
  for (const { path, bytes } of contents) {
    const target = `${GAME_FOLDER}/${path}`;
    files().mkdirTree(target.slice(0, target.lastIndexOf('/')));
    files().writeFile(target, bytes);
  }
  gamePaths = contents.map(({ path }) => path);
}

// Lays out the files of a game the page remembered ({ path, bytes }).
export function layOutKeptFiles(kept) {
  return async () => layOut(kept);
}

// The demo's files, which the page's build drew with qzgfx-mkdemo's code.
const DEMO_FOLDER = 'demo';

export function layOutDemo() {
  return async () => {
    const names = textFromProgram('qzgfxGameFileNames').split('\n').filter(Boolean);
    const contents = await Promise.all(names.map(async (path) => {
      const answer = await fetch(`${DEMO_FOLDER}/${path}`);
      if (!answer.ok) throw new Error(`The demo could not be fetched (${path}: ${answer.status}).`);
      return { path, bytes: new Uint8Array(await answer.arrayBuffer()) };
    }));
    layOut(contents);
  };
}

// The files of a file input, by their paths in a chosen folder or by their names.
export function chosenFiles(input) {
  return [...input.files].map((file) => ({ path: file.webkitRelativePath || file.name, file }));
}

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

// The files dropped on the page. The entries must be taken while the drop
// event lasts; where the browser gives none, the files are taken as they are.
export function droppedFiles(transfer) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 0) return Promise.resolve([...transfer.files].map((file) => ({ path: file.name, file })));
  return (async () => {
    const found = [];
    for (const entry of entries) await walkDropped(entry, '', 1, found);
    return found;
  })();
}
