// The game's service worker: it keeps one build of the site in one cache and serves the
// page from it, so the game starts without a network after the first visit.
// - Install: every file of this build goes into the cache "popwave-<build>" (the page and
//   the manifest fetched past the browser's HTTP cache, and checked to be this build's).
// - Activate: the caches of every other build are deleted, so no cache ever holds a mix
//   of two builds; the new worker takes over the open pages at once.
// - Fetch: the page (any address of it: the game reads options from the query) and this
//   build's files come from the cache; everything else goes to the network as usual.
// The browser looks for a new sw.js after every visit, and the page asks it to whenever it
// is hidden; a new build has a new one, which installs next to the old, and the visit after
// that runs the new build.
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
        cache
          .addAll(FILES.map((file) => new Request(file, HASHED.test(file) ? {} : { cache: "reload" })))
          .then(() => checkOneBuild(cache))
      )
      .catch((error) =>
        // Nothing of a failed install stays behind; the browser tries again on its next check.
        caches.delete(CACHE).then(() => {
          throw error;
        })
      )
      .then(() => self.skipWaiting())
  );
});

// The page and the manifest are the only files without a hash in their name: a site that
// changed while this worker was installing may have sent a newer build's. Such a cache
// would start a page whose files it does not hold, so the install fails instead.
function checkOneBuild(cache) {
  return Promise.all([cache.match(PAGE).then((r) => r.text()), cache.match("manifest.webmanifest").then((r) => r.json())]).then(
    ([page, manifest]) => {
      if (!page.includes('<meta name="popwave-build" content="' + BUILD + '">'))
        throw new Error("the page fetched is not build " + BUILD);
      for (const icon of manifest.icons || [])
        if (!FILES.includes(icon.src)) throw new Error("the manifest names " + icon.src + ", which build " + BUILD + " lacks");
    }
  );
}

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
