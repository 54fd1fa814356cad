// The page side of the game in a browser (linked in front of the program with --pre-js).
// - Saves: the folder /saves is kept in IndexedDB. The page starts reading it with its first
//   script (index.html) and writes it into the folder before main starts; after a
//   frame that wrote to the save file the game asks for syncSaves(), which copies the
//   folder to IndexedDB (one copy at a time; a request during a copy runs once it ends).
//   The copy also runs when the tab is hidden or closed (which the browser may cut short).
//   A page that is left for another one in the same tab may be frozen whole in the
//   browser's back/forward cache; a copy still open then would hold the database for good
//   (WebKit never completes the next page's transactions), so while the page is being
//   left no copy starts, and one that was asked for runs if the page is shown again.
// - Hidden tab: the browser runs no animation frames, so the game stands still; the sound
//   is suspended until the tab shows again, and the game is told to drop the lost time.
// - Sound starts after the first touch, click or key (browsers refuse it before a gesture).
//   The sound files come after the first frame (they are no part of what it waits for).
// - The first touch asks for full screen and then locks portrait, where the browser allows.
// - The screen stays awake (a wake lock) while the game asks for it (a run is playing and
//   game time runs) and the tab is visible.
// - Back: the page keeps one history entry of its own; the back gesture (or the browser's
//   Back) reaches the game as an Escape key press, and the entry is put back. In the menu,
//   a second back within a moment leaves the page.
// - Keys: the game takes only the keys it uses; every other key does what the browser does
//   with it (reload, zoom, find ...).
// - Offline: the service worker (sw.js) keeps this build's files after the first visit.
//   The page asks for a new build after its first frame and whenever it is hidden.
// - The safe area comes from the page's CSS (env(safe-area-inset-*) on #safe-area).
// - Page address options: ?script=URL plays a touch script from the same server,
//   ?seed=N fixes the random numbers, ?arg=--flag passes one more command-line argument
//   (repeatable; the game's own parser checks it, nothing else sees it).
// - Module.popwave.stats() reports frames, saves and the page's state, for tests.

Module.arguments = Module.arguments || [];

Module.popwave = (function () {
  var params = new URLSearchParams(window.location.search);
  var saveFolder = "/saves";
  var scriptFile = "/tmp/touch-script.txt";
  var gameKeys = ["Escape"];      // the keys the game reads; the browser keeps the rest
  var kBackLeavesWithinMs = 1500; // a second back in the menu this soon leaves the page
  var kSavesLoadWaitMs = 10000;   // a store that has not answered by then is not waited for
  var kMenuScene = 0;

  var wasHidden = false;
  var leaving = false;      // between pagehide and pageshow: the page may be frozen
  var syncing = false;
  var syncAgain = false;
  var syncsDone = 0;
  var syncError = "";
  var savesLoaded = false;
  var savesLoadDone = false;
  var scriptState = "none";  // none, loaded, or why it failed
  var insets = [0, 0, 0, 0];  // top, right, bottom, left in CSS pixels
  var frameMs = [];           // time spent in each frame's step
  var frameIntervalsMs = [];  // time between animation frames
  var frameStart = 0;
  var lastFrameStart = 0;
  var frames = 0;
  var firstFrameMs = 0;       // from navigation to the end of the first drawn frame
  var startMs = { script: Math.round(performance.now()) };  // milestones of the start
  var kKeptFrames = 600;

  var awakeWanted = false;    // the game's wish, from the last frame
  var scene = -1;
  var wakeLock = null;        // the held WakeLockSentinel
  var wakeLockRequest = null; // a request under way
  var wakeLockState = "released";
  var wakeLockLog = [];       // {frame, state} on every change, for tests
  var fullscreenState = "not asked";
  var orientationState = "not asked";
  var escapesSent = 0;
  var lastBackMs = -Infinity;
  var workerState = "none";
  var workerRegistration = null;
  var updateUnderWay = false;
  var workerChecks = 0;       // the checks for a new build the page asked for, and those
  var workerChecksDone = 0;   // that have come back

  function setStatus(text, failed) {
    var element = document.getElementById("status");
    if (!element) return;
    element.textContent = text;
    element.className = failed ? "failed" : "";
    element.style.display = text ? "" : "none";
  }

  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }

  // --- saves ---

  function syncSaves() {
    if (!savesLoaded) return;  // never overwrite IndexedDB with a folder that was not loaded
    if (syncing || leaving) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      syncsDone++;
      if (error) {
        syncError = String(error);
        console.error("popwave: saving progress to IndexedDB failed: " + syncError);
      }
      if (syncAgain && !leaving) {
        syncAgain = false;
        syncSaves();
      }
    });
  }

  // The page is being left: when it goes to the back/forward cache, start no copy (a
  // closing page that is not kept may still try one: nothing is frozen then).
  function onPageHide(event) {
    releaseWakeLock();
    if (event.persisted) {
      leaving = true;
    } else {
      syncSaves();
    }
  }

  function onPageShow(event) {
    if (!event.persisted) return;
    leaving = false;
    if (syncAgain) {
      syncAgain = false;
      syncSaves();
    }
    updateWakeLock();
  }

  // Writes the saves into the save folder before the game starts (preRun: the program's
  // memory exists). The page began reading them from IndexedDB with its first script
  // (index.html), while the program downloaded; they go into the folder through IDBFS's own
  // writer, as its load would write them. A page without that read (or an IDBFS that keeps
  // its store under another name) loads them through IDBFS here instead. A store that never
  // answers (another page of the game holding it, a browser bug) must not keep the game from
  // starting: after kSavesLoadWaitMs it starts without the saved progress, keeps nothing from
  // this visit, and says so.
  var savesReadBeforeProgram = false;  // the page's read had ended when the program was ready (for tests)

  function pageSavesRead() {
    var read = window.popwaveSavesRead;
    return read && typeof read.then === "function" && IDBFS.DB_STORE_NAME === "FILE_DATA" &&
           typeof IDBFS.storeLocalEntry === "function" ? read : null;
  }

  // The entries under the save folder, parents first; an error when one does not go in.
  function writeSaves(entries) {
    var problem = null;
    Object.keys(entries).sort().forEach(function (path) {
      if (problem || path.indexOf(saveFolder + "/") !== 0) return;
      IDBFS.storeLocalEntry(path, entries[path], function (error) { problem = error; });
    });
    return problem;
  }

  function loadSaves() {
    FS.mkdir(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    ENV.XDG_DATA_HOME = saveFolder;  // the save file goes to /saves/popwave/save.db
    addRunDependency("popwave-saves");
    var timer = setTimeout(function () {
      finishLoad("IndexedDB did not answer in " + kSavesLoadWaitMs / 1000 + " s");
    }, kSavesLoadWaitMs);
    function done(error) {
      clearTimeout(timer);
      finishLoad(error);
    }
    var read = pageSavesRead();
    if (!read) {
      FS.syncfs(true, done);
      return;
    }
    read.then(function (result) {
      if (savesLoadDone) return;  // given up on: nothing arrives late into the folder
      done(result.error || writeSaves(result.entries || {}));
    });
  }

  function finishLoad(error) {
    if (savesLoadDone) return;
    savesLoadDone = true;
    startMs.saves = Math.round(performance.now());
    if (error) {
      syncError = String(error);
      console.error("popwave: cannot load saved progress from IndexedDB (" + syncError +
                    "); this visit's progress will not be kept");
    } else {
      savesLoaded = true;
    }
    removeRunDependency("popwave-saves");
  }

  if (window.popwaveSavesRead) {
    window.popwaveSavesRead.then(function () {
      startMs.savesRead = Math.round(performance.now());
      savesReadBeforeProgram = !startMs.preRun;
    });
  }

  // --- safe area ---

  function readInsets() {
    var probe = document.getElementById("safe-area");
    if (!probe) return;
    var style = window.getComputedStyle(probe);
    insets = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft].map(function (v) {
      var n = parseFloat(v);
      return isFinite(n) ? n : 0;
    });
  }

  function canvasPixelsPerCss() {
    var canvas = Module.canvas;
    if (!canvas) return window.devicePixelRatio || 1;
    var cssWidth = canvas.getBoundingClientRect().width;
    return cssWidth > 0 ? canvas.width / cssWidth : window.devicePixelRatio || 1;
  }

  // --- sound, visibility ---

  function resumeSound() {
    var context = audioContext();
    if (context && context.state === "suspended" && !document.hidden) context.resume();
  }

  function onVisibility() {
    var context = audioContext();
    if (document.hidden) {
      wasHidden = true;
      if (context && context.state === "running") context.suspend();
      // After this task: a page that is being left says so (pagehide) before the copy starts.
      setTimeout(syncSaves, 0);
      checkForNewBuild();
    } else {
      resumeSound();
    }
    updateWakeLock();
  }

  // --- wake lock ---

  function noteWakeLock(state) {
    if (state === wakeLockState) return;
    wakeLockState = state;
    wakeLockLog.push({ frame: frames, state: state });
    if (wakeLockLog.length > 100) wakeLockLog.shift();
  }

  function releaseWakeLock() {
    if (!wakeLock) return;
    var held = wakeLock;
    wakeLock = null;
    held.release().catch(function () {});
    noteWakeLock("released");
  }

  function updateWakeLock() {
    var want = awakeWanted && !document.hidden && !leaving;
    if (!want) {
      releaseWakeLock();
      return;
    }
    if (wakeLock || wakeLockRequest) return;
    if (!navigator.wakeLock) {
      noteWakeLock("unsupported");
      return;
    }
    wakeLockRequest = navigator.wakeLock.request("screen").then(
      function (sentinel) {
        wakeLockRequest = null;
        wakeLock = sentinel;
        noteWakeLock("held");
        // The browser lets go by itself when the tab is hidden.
        sentinel.addEventListener("release", function () {
          if (wakeLock === sentinel) {
            wakeLock = null;
            noteWakeLock("released");
          }
        });
        updateWakeLock();  // the wish may have changed while the request was under way
      },
      function (error) {
        wakeLockRequest = null;
        noteWakeLock("refused: " + error.name);
      });
  }

  // Each frame: whether the game wants the screen awake and which scene runs.
  function noteGameState(keepAwake, sceneIndex) {
    scene = sceneIndex;
    if (keepAwake === awakeWanted) return;
    awakeWanted = keepAwake;
    updateWakeLock();
  }

  // --- full screen and orientation, on the first touch ---

  function runsAsApp() {
    return ["fullscreen", "standalone"].some(function (mode) {
      return window.matchMedia && window.matchMedia("(display-mode: " + mode + ")").matches;
    });
  }

  function lockPortrait() {
    var orientation = screen.orientation;
    if (!orientation || !orientation.lock) {
      orientationState = "unsupported";
      return;
    }
    orientation.lock("portrait").then(
      function () { orientationState = "locked"; },
      function (error) { orientationState = "refused: " + error.name; });
  }

  function onFirstTouch() {
    document.removeEventListener("touchend", onFirstTouch, true);
    var root = document.documentElement;
    if (document.fullscreenElement || runsAsApp()) {
      fullscreenState = "already";
      lockPortrait();
      return;
    }
    if (!root.requestFullscreen || document.fullscreenEnabled === false) {
      fullscreenState = "unsupported";
      lockPortrait();
      return;
    }
    root.requestFullscreen({ navigationUI: "hide" }).then(
      function () {
        fullscreenState = "on";
        lockPortrait();
      },
      function (error) {
        fullscreenState = "refused: " + error.name;
        lockPortrait();
      });
  }

  // --- keys and back ---

  // Runs before SDL's own key handlers (which take every key): a key the game does not use
  // goes on to the browser untouched.
  function filterKey(event) {
    if (event.type === "keydown") resumeSound();
    if (gameKeys.indexOf(event.key) < 0) event.stopImmediatePropagation();
  }

  function sendEscape() {
    ["keydown", "keyup"].forEach(function (type) {
      var event = new KeyboardEvent(type, { key: "Escape", code: "Escape", bubbles: true, cancelable: true });
      // SDL reads the key code, which the constructor leaves at 0.
      Object.defineProperty(event, "keyCode", { get: function () { return 27; } });
      Object.defineProperty(event, "which", { get: function () { return 27; } });
      window.dispatchEvent(event);
    });
    escapesSent++;
  }

  function armBack() {
    if (!history.state || !history.state.popwaveBack) history.pushState({ popwaveBack: true }, "");
  }

  function onPopState() {
    if (history.state && history.state.popwaveBack) return;  // forward onto our entry
    var now = performance.now();
    var leave = scene === kMenuScene && now - lastBackMs < kBackLeavesWithinMs;
    lastBackMs = now;
    if (leave) {
      history.back();
      return;
    }
    sendEscape();
    armBack();
  }

  // --- service worker ---

  function registerWorker() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) {
      workerState = "unsupported";
      return;
    }
    navigator.serviceWorker.register("sw.js").then(
      function (registration) {
        workerState = "registered";
        workerRegistration = registration;
        // A page that an old worker served asks at once whether a new build is out.
        if (navigator.serviceWorker.controller) checkForNewBuild();
      },
      function (error) {
        workerState = "refused: " + error;
        console.warn("popwave: no offline play: the service worker did not register (" + error + ")");
      });
  }

  // Asks the browser to look for a new sw.js (a new build brings one); its worker installs
  // beside the running page and the next visit runs the new build. The browser looks by
  // itself after each visit, but one that cannot keep up with the drawing gets to the
  // check only when the page stops drawing (measured in headless Chromium: a phone-sized
  // canvas drawn on every frame with software rendering holds the check back for as long
  // as it runs), so the page asks again each time it is hidden.
  function checkForNewBuild() {
    if (!workerRegistration || updateUnderWay) return;
    updateUnderWay = true;
    workerChecks++;
    function done() {
      updateUnderWay = false;
      workerChecksDone++;
    }
    workerRegistration.update().then(done, done);  // offline: the next check tries again
  }

  function workerBuild() {
    var worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (!worker) return Promise.resolve("");
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (event) { resolve(event.data); };
      worker.postMessage("build", [channel.port2]);
    });
  }

  // --- sounds, after the first frame ---

  // The sound files are not in the first download: they come now, into the content folder,
  // and the game loads their clips (silent until then). A fetch that fails (offline on a
  // first visit) is tried again when the browser is online again, and after a while.
  var laterFiles = window.popwaveLaterFiles || {};
  var laterState = "none";    // none, fetching, loaded, or why the last try failed
  var laterLoaded = 0;        // the clips the game loaded from them
  var laterRetryMs = 5000;

  function soundsComeLater() {
    return Object.keys(laterFiles).length > 0;
  }

  function fetchLaterFiles() {
    if (!soundsComeLater() || laterState === "fetching" || laterState === "loaded") return;
    laterState = "fetching";
    var paths = Object.keys(laterFiles);
    Promise.all(paths.map(function (path) {
      return fetch(laterFiles[path]).then(function (response) {
        if (!response.ok) throw new Error(laterFiles[path] + ": HTTP " + response.status);
        return response.arrayBuffer();
      });
    })).then(
      function (contents) {
        paths.forEach(function (path, i) {
          FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
          FS.writeFile(path, new Uint8Array(contents[i]));
        });
        laterLoaded = Module.ccall("popwave_sounds_arrived", "number", [], []);
        laterState = "loaded";
        startMs.sounds = Math.round(performance.now());
      },
      function (error) {
        laterState = "failed: " + error;
        console.warn("popwave: the sounds did not arrive (" + error + "); the game plays silently until they do");
        setTimeout(fetchLaterFiles, laterRetryMs);
        laterRetryMs = Math.min(laterRetryMs * 2, 60000);
      });
  }

  // --- wiring ---

  function keep(list, value) {
    list.push(value);
    if (list.length > kKeptFrames) list.shift();
  }

  function percentile(list, p) {
    if (list.length === 0) return 0;
    var sorted = list.slice().sort(function (a, b) { return a - b; });
    return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
  }

  document.addEventListener("visibilitychange", onVisibility);
  window.addEventListener("pagehide", onPageHide);
  window.addEventListener("pageshow", onPageShow);
  ["touchend", "pointerup", "mousedown"].forEach(function (type) {
    document.addEventListener(type, resumeSound, true);
  });
  document.addEventListener("touchend", onFirstTouch, true);
  ["keydown", "keyup", "keypress"].forEach(function (type) {
    window.addEventListener(type, filterKey, true);
  });
  window.addEventListener("popstate", onPopState);
  window.addEventListener("resize", readInsets);
  window.addEventListener("online", function () { if (frames > 0) fetchLaterFiles(); });
  window.addEventListener("orientationchange", readInsets);

  var seed = params.get("seed");
  if (seed !== null) {
    if (/^\d+$/.test(seed)) Module.arguments.push("--seed", seed);
    else console.warn("popwave: ignoring seed=" + seed + " (expected a whole number)");
  }

  params.getAll("arg").forEach(function (arg) { Module.arguments.push(arg); });

  Module.onRuntimeInitialized = function () { startMs.runtime = Math.round(performance.now()); };
  Module.preRun = [].concat(Module.preRun || [], function () {
    startMs.preRun = Math.round(performance.now());
    loadSaves();
    var script = params.get("script");
    if (script) {
      addRunDependency("popwave-script");
      fetch(script)
        .then(function (response) {
          if (!response.ok) throw new Error("HTTP " + response.status);
          return response.text();
        })
        .then(function (text) {
          FS.writeFile(scriptFile, text);
          Module.arguments.push("--script", scriptFile);
          scriptState = "loaded";
        })
        .catch(function (error) {
          scriptState = "cannot fetch " + script + ": " + error;
          console.error("popwave: " + scriptState);
        })
        .finally(function () { removeRunDependency("popwave-script"); });
    }
    readInsets();
  });

  Module.preMainLoop = function () {
    frameStart = performance.now();
    if (lastFrameStart > 0) keep(frameIntervalsMs, frameStart - lastFrameStart);
    lastFrameStart = frameStart;
  };
  Module.postMainLoop = function () {
    var end = performance.now();
    keep(frameMs, end - frameStart);
    frames++;
    // The insets change with rotations and with the browser's own bars, which not every
    // browser reports as a resize.
    if (frames % 30 === 0) readInsets();
    if (frames === 1) {
      firstFrameMs = end;
      startMs.firstFrame = Math.round(end);
      startMs.firstFrameWork = Math.round(end - frameStart);
      setStatus("");
      armBack();
      // Everything the first menu needed has arrived: the sounds and the worker's copy
      // come after it.
      fetchLaterFiles();
      registerWorker();
    }
  };
  // The program's output (the trace, when asked for) goes to the console and is kept for
  // tests whose browser shows them no console.
  var outputLines = [];
  Module.print = function (line) {
    console.log(line);
    outputLines.push(line);
    if (outputLines.length > 5000) outputLines.shift();
  };
  Module.setStatus = function (text) {
    if (frames === 0) setStatus(text ? text : "Starting…");
  };
  Module.onAbort = function (what) {
    setStatus("Popwave stopped: " + what, true);
  };

  return {
    takeWasHidden: function () {
      var hidden = wasHidden;
      wasHidden = false;
      return hidden;
    },
    safeAreaInset: function (side) { return insets[side] || 0; },
    canvasPixelsPerCss: canvasPixelsPerCss,
    syncSaves: syncSaves,
    soundsComeLater: soundsComeLater,
    noteGameState: noteGameState,
    output: function (from) { return outputLines.slice(from || 0); },
    workerBuild: workerBuild,
    stats: function () {
      var context = audioContext();
      return {
        build: Module.build || "",
        frames: frames,
        firstFrameMs: firstFrameMs,
        startMs: startMs,
        frameMsMedian: percentile(frameMs, 0.5),
        frameMsP95: percentile(frameMs, 0.95),
        frameIntervalMsMedian: percentile(frameIntervalsMs, 0.5),
        script: scriptState,
        savesLoaded: savesLoaded,
        syncing: syncing || syncAgain,
        syncsDone: syncsDone,
        syncError: syncError,
        savesReadBeforeProgram: savesReadBeforeProgram,
        sounds: laterState,
        soundsLoaded: laterLoaded,
        leaving: leaving,
        audio: context ? context.state : "none",
        audioTime: context ? context.currentTime : 0,
        canvasWidth: Module.canvas ? Module.canvas.width : 0,
        canvasHeight: Module.canvas ? Module.canvas.height : 0,
        cssWidth: Module.canvas ? Module.canvas.getBoundingClientRect().width : 0,
        cssHeight: Module.canvas ? Module.canvas.getBoundingClientRect().height : 0,
        devicePixelRatio: window.devicePixelRatio || 1,
        insets: insets.slice(),
        scene: scene,
        awakeWanted: awakeWanted,
        wakeLock: wakeLockState,
        wakeLockLog: wakeLockLog.slice(),
        fullscreen: fullscreenState,
        orientation: orientationState,
        escapesSent: escapesSent,
        worker: workerState,
        workerChecks: workerChecks,
        workerChecksDone: workerChecksDone,
      };
    },
  };
})();
