// Downloads: each file the viewer saves, offered at once and listed as a
// link, with a copy kept for the zip of them all; and what the buttons have
// the program make: that zip, the sprite export and the contact sheet of
// the archive shown.

import { callProgram, files } from './bridge.js';
import { GAME_FOLDER } from './intake.js';

// Where the saved files are kept for their zip, and where the exports are
// made before they are downloaded.
const SAVED_FOLDER = '/saved';
const WORK_FOLDER = '/tmp/qzgfx-page';

const savedLinks = new Map();
let archiveShown = '';

function download(url, name) {
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
}

export function downloadBytes(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  download(url, name);
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function baseName(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

function keepSavedFile(name, bytes) {
  const copy = `${SAVED_FOLDER}/${name}`;
  files().mkdirTree(copy.slice(0, copy.lastIndexOf('/')));
  files().writeFile(copy, bytes);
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
    document.getElementById('saved-files').append(item);
    savedLinks.set(name, link);
  }
  link.href = url;
  document.getElementById('download-all').disabled = false;
  download(url, baseName(name));
}

// What the viewer's back end tells of what it saves and shows.
export const downloadCalls = {
  fileSaved(path, name) {
    keepSavedFile(name, files().readFile(path));
  },
  archiveShown(name) {
    archiveShown = name;
  },
};

// Sets up the buttons. Each first calls started, and done when its files
// have been offered.
export function offerDownloads({ started, done }) {
  // Runs an export of the program into a file of the work folder and offers it.
  const offerMade = (make, file, name, type) => {
    const path = `${WORK_FOLDER}/${file}`;
    files().mkdirTree(WORK_FOLDER);
    started();
    if (make(path) === 0) downloadBytes(files().readFile(path), name, type);
    try {
      files().unlink(path);
    } catch {
      // Nothing was written.
    }
    done();
  };

  document.getElementById('download-all').addEventListener('click', () => {
    offerMade((path) => callProgram('qzgfxZipFolder', SAVED_FOLDER, path),
              'saved.zip', 'qzgfx-saved.zip', 'application/zip');
  });

  document.getElementById('export-sprites').addEventListener('click', () => {
    offerMade((path) => callProgram('qzgfxExportSprites', GAME_FOLDER, path),
              'sprites.zip', 'sprites.zip', 'application/zip');
  });

  // The sheet comes as sheet.png, or as pages sheet-001.png, sheet-002.png,
  // ...; each is offered.
  document.getElementById('contact-sheet').addEventListener('click', () => {
    const archive = archiveShown;
    const folder = `${WORK_FOLDER}/sheet`;
    files().mkdirTree(folder);
    started();
    const pages = () => files().readdir(folder).filter((name) => name !== '.' && name !== '..').sort();
    if (callProgram('qzgfxWriteContactSheet', GAME_FOLDER, archive, `${folder}/sheet.png`) === 0) {
      for (const page of pages()) {
        downloadBytes(files().readFile(`${folder}/${page}`), `${archive}-${page}`, 'image/png');
      }
    }
    for (const page of pages()) files().unlink(`${folder}/${page}`);
    done();
  });
}
