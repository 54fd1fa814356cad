// The game's service worker: it keeps one build of the site in one cache and serves the
// page from it, so the game starts without a network after the first visit.
// - Install: every file of this build goes into the cache "popwave-<build>" (the page and
//   the manifest fetched past the browser's HTTP cache, so they are this build's).
// - Activate: the caches of every other build are deleted, so no cache ever holds a mix
//   of two builds; the new worker takes over the open pages at once.
// - Fetch: the page (any address of it: the game reads options from the query) and this
//   build's files come from the cache; everything else goes to the network as usual.
// The browser looks for a new sw.js on every visit; a new build has a new one, which
// installs next to the old, and the visit after that runs the new build.
// scripts/package-web.py fills in the build id and the file list.

const BUILD = "{{BUILD}}";
const FILES = {{FILES}};
const CACHE = "popwave-" + BUILD;
const PAGE = new URL("./", self.location).href;
const HASHED = /\.[0-9a-f]{10}\.[a-z]+$/;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) =>
        cache.addAll(
          FILES.map((file) => new Request(file, HASHED.test(file) ? {} : { cache: "reload" }))
        )
      )
      .then(() => self.skipWaiting())
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names.filter((name) => name.startsWith("popwave-") && name !== CACHE).map((name) => caches.delete(name))
        )
      )
      .then(() => self.clients.claim())
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const address = url.origin + url.pathname;
  const isPage = request.mode === "navigate" && (address === PAGE || address === PAGE + "index.html");
  const key = isPage ? PAGE : request;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(key).then((cached) => cached || fetch(request))
    )
  );
});

// The page asks which build this worker holds (its tests and its update notice).
self.addEventListener("message", (event) => {
  if (event.data === "build" && event.ports[0]) event.ports[0].postMessage(BUILD);
});
