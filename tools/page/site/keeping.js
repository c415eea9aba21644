// The game the user asked the page to remember, kept in this browser for
// this page alone: in the origin-private file system where the browser
// offers it, else in IndexedDB. Each kept file is { path, bytes }, its path
// below the game's folder ("STATIC/QZPAL.PAL").

const FOLDER = 'qzgfx-game';
const DATABASE = 'qzgfx';
const STORE = 'game';

// The origin-private file system, where files can be written in it.
async function privateFolder(create) {
  if (!navigator.storage?.getDirectory || !('createWritable' in (self.FileSystemFileHandle?.prototype ?? {}))) {
    return null;
  }
  const root = await navigator.storage.getDirectory();
  try {
    return await root.getDirectoryHandle(FOLDER, { create });
  } catch (error) {
    if (error.name === 'NotFoundError') return undefined;
    throw error;
  }
}

const inFileSystem = {
  async keep(files) {
    await this.forget();
    const folder = await privateFolder(true);
    // The paths are kept flat, one file a path, with their list beside them.
    for (const [number, { bytes }] of files.entries()) {
      const writable = await (await folder.getFileHandle(`file-${number}`, { create: true })).createWritable();
      await writable.write(bytes);
      await writable.close();
    }
    const list = await (await folder.getFileHandle('files.json', { create: true })).createWritable();
    await list.write(JSON.stringify(files.map(({ path }) => path)));
    await list.close();
  },
  async kept() {
    const folder = await privateFolder(false);
    if (!folder) return null;
    let paths;
    try {
      paths = JSON.parse(await (await (await folder.getFileHandle('files.json')).getFile()).text());
    } catch {
      return null;
    }
    return Promise.all(paths.map(async (path, number) => ({
      path, bytes: new Uint8Array(await (await (await folder.getFileHandle(`file-${number}`)).getFile()).arrayBuffer()),
    })));
  },
  async forget() {
    const root = await navigator.storage.getDirectory();
    try {
      await root.removeEntry(FOLDER, { recursive: true });
    } catch (error) {
      if (error.name !== 'NotFoundError') throw error;
    }
  },
};

function request(operation) {
  return new Promise((resolve, reject) => {
    operation.onsuccess = () => resolve(operation.result);
    operation.onerror = () => reject(operation.error);
  });
}

function openDatabase() {
  const opening = indexedDB.open(DATABASE, 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore(STORE);
  return request(opening);
}

// Runs work on the store in one transaction; resolves with what its last
// request gave once the transaction is complete.
async function inStore(mode, work) {
  const database = await openDatabase();
  try {
    const transaction = database.transaction(STORE, mode);
    const completed = new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
    const last = work(transaction.objectStore(STORE));
    await completed;
    return last.result;
  } finally {
    database.close();
  }
}

const inDatabase = {
  async keep(files) {
    await inStore('readwrite', (store) => {
      store.clear();
      return store.put(files.map(({ path, bytes }) => ({ path, bytes })), 'files');
    });
  },
  async kept() {
    return (await inStore('readonly', (store) => store.get('files'))) ?? null;
  },
  async forget() {
    await inStore('readwrite', (store) => store.clear());
  },
};

// Where this browser keeps the game, and that place's name for the page to
// say; null where it keeps nothing for the page (no storage, or a private
// window that refuses it).
export async function gameKeeper() {
  try {
    if ((await privateFolder(false)) !== null) return { name: 'the browser\'s private file system', ...inFileSystem };
  } catch {
    // Refused: IndexedDB may still be there.
  }
  if (!self.indexedDB) return null;
  try {
    (await openDatabase()).close();
  } catch {
    return null;
  }
  return { name: 'the browser\'s IndexedDB', ...inDatabase };
}
