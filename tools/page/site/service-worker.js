// The page's own service worker: it keeps this build's files, each checked
// against the hash the build gave it, so that the page loads and runs with
// no network, and never serves files of two builds to one page. The build
// writes BUILD, FILES and LATER below (tools/page/service_worker.py).

const BUILD = '@BUILD@';
const FILES = @FILES@;
// The engines' files, which a first visit fetches only once the game is
// shown: they are kept once the page has used them, or at once by a new
// build that takes the place of a kept one.
const LATER = @LATER@;
const CACHE = `qzgfx-${BUILD}`;
const PAGE = 'index.html';

// A file that does not match its hash (a server half way through putting
// up a new build) is not kept.
function keep(cache, names, mode) {
  return cache.addAll(names.map((name) => new Request(name, { cache: mode, integrity: FILES[name] })));
}

self.addEventListener('install', (event) => {
  // A failed install is tried again at the next visit.
  const firstVisit = !self.registration.active;
  const names = Object.keys(FILES).filter((name) => !firstVisit || !LATER.includes(name));
  event.waitUntil(caches.open(CACHE).then((cache) => keep(cache, names, 'reload')));
});

// The engines, once the page has loaded them: those the cache lacks, from
// the browser's own cache where it holds this build's.
async function keepEngines() {
  const cache = await caches.open(CACHE);
  const missing = [];
  for (const name of LATER) {
    if (!(await cache.match(name))) missing.push(name);
  }
  if (missing.length === 0) return;
  await keep(cache, missing, 'default').catch(() => keep(cache, missing, 'reload'));
}

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('qzgfx-') && name !== CACHE).map((name) => caches.delete(name)))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
  if (event.data === 'keep the engines') event.waitUntil(keepEngines());
});

// A new build, once kept, takes over at a visit when no other tab still
// shows the old one: this visit is reloaded into it, whole.
async function newBuildTakesOver() {
  const waiting = self.registration.waiting;
  if (!waiting || (await self.clients.matchAll({ type: 'window' })).length > 1) return null;
  waiting.postMessage('take over');
  return new Response('', { headers: { Refresh: '0' } });
}

async function answer(request) {
  const cache = await caches.open(CACHE);
  if (request.mode === 'navigate') {
    const reload = await newBuildTakesOver();
    if (reload) return reload;
    return (await cache.match(PAGE)) || fetch(request);
  }
  return (await cache.match(request, { ignoreSearch: true })) || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(answer(event.request));
});
