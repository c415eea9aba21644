// "Remember this game": off until the user turns it on, it keeps the game
// that is open (the palette and the archives as the viewer reads them) in
// this browser for this page, opens it again on the next visit, and
// "Forget this game" takes it away. What is kept and its size are said.

import { gameFiles } from './intake.js';
import { gameKeeper } from './keeping.js';

const byId = (id) => document.getElementById(id);

let keeper = null;
let gameOpen = false;

function megabytes(bytes) {
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

function say(text) {
  byId('remember-note').textContent = text;
}

function showKept(files) {
  const bytes = files.reduce((sum, { bytes: contents }) => sum + contents.length, 0);
  byId('remember-game').checked = true;
  byId('forget-game').hidden = false;
  say(`Kept in ${keeper.name}, for this page alone: the game's ${files.length} files ` +
      `(${files.map(({ path }) => path.slice(path.lastIndexOf('/') + 1)).join(', ')}), ${megabytes(bytes)}. ` +
      'The page opens it again on your next visit.');
  byId('remember').dataset.kept = String(bytes);
}

function showNothingKept() {
  byId('remember-game').checked = false;
  byId('forget-game').hidden = true;
  say('Off: the page keeps nothing of the game once it is closed.');
  delete byId('remember').dataset.kept;
}

async function keepOpenGame() {
  const files = gameFiles();
  say('Keeping the game…');
  try {
    await keeper.keep(files);
    showKept(files);
  } catch (error) {
    await keeper.forget().catch(() => {});
    showNothingKept();
    say(`The game could not be kept: ${error.message}`);
  }
}

async function forget() {
  try {
    await keeper.forget();
    showNothingKept();
  } catch (error) {
    say(`The game could not be forgotten: ${error.message}`);
  }
}

// Sets up the control; resolves with the files kept on an earlier visit, or
// null. A game opened while the control is on is kept in place of the last.
export async function setUpRemembering() {
  const box = byId('remember-game');
  keeper = await gameKeeper();
  if (!keeper) {
    say('This browser keeps no files for this page (a private window, or storage turned off): ' +
        'open the game again on each visit.');
    return null;
  }
  box.disabled = false;
  box.addEventListener('change', () => {
    if (!box.checked) forget();
    else if (gameOpen) keepOpenGame();
    else say('On: the next game opened is kept.');
  });
  byId('forget-game').addEventListener('click', forget);
  let kept = null;
  try {
    kept = await keeper.kept();
  } catch {
    kept = null;
  }
  if (kept) showKept(kept);
  return kept;
}

// A game has been opened in the viewer: one the user gave the page (new), or
// the one it kept, or the same again.
export function gameOpened(isNew) {
  gameOpen = true;
  if (isNew && keeper && byId('remember-game').checked) keepOpenGame();
}
