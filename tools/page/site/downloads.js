// Downloads: each file the viewer saves, offered at once and listed as a
// link, with a copy kept for the zip of them all; and what the buttons have
// the program make: that zip, the sprite export and the contact sheet of
// the archive shown.

import { files } from './bridge.js';
import { callEngines, engineFiles, toEngines, withEngines } from './engines.js';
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
// have been offered; the engines make them, loaded at the first press.
export function offerDownloads({ started, done }) {
  const button = (id, work) => {
    const control = document.getElementById(id);
    control.addEventListener('click', () => {
      started();
      withEngines(control, work).finally(done);
    });
  };
  // Runs an export of the engines into a file of their work folder and offers it.
  const offerMade = (make, file, name, type) => {
    const path = `${WORK_FOLDER}/${file}`;
    engineFiles().mkdirTree(WORK_FOLDER);
    if (make(path) === 0) downloadBytes(engineFiles().readFile(path), name, type);
    try {
      engineFiles().unlink(path);
    } catch {
      // Nothing was written.
    }
  };

  button('download-all', () => {
    toEngines(SAVED_FOLDER);
    offerMade((path) => callEngines('qzgfxZipFolder', SAVED_FOLDER, path),
              'saved.zip', 'qzgfx-saved.zip', 'application/zip');
  });

  button('export-sprites', () => {
    offerMade((path) => callEngines('qzgfxExportSprites', GAME_FOLDER, path, 0),
              'sprites.zip', 'sprites.zip', 'application/zip');
  });

  // The sheet comes as sheet.png, or as pages sheet-001.png, sheet-002.png,
  // ...; each is offered.
  button('contact-sheet', () => {
    const archive = archiveShown;
    const folder = `${WORK_FOLDER}/sheet`;
    const FS = engineFiles();
    FS.mkdirTree(folder);
    const pages = () => FS.readdir(folder).filter((name) => name !== '.' && name !== '..').sort();
    if (callEngines('qzgfxWriteContactSheet', GAME_FOLDER, archive, `${folder}/sheet.png`) === 0) {
      for (const page of pages()) {
        downloadBytes(FS.readFile(`${folder}/${page}`), `${archive}-${page}`, 'image/png');
      }
    }
    for (const page of pages()) FS.unlink(`${folder}/${page}`);
  });
}
