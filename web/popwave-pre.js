// The page side of the game in a browser (linked in front of the program with --pre-js).
// - Saves: the folder /saves is kept in IndexedDB. It is loaded before main starts; after a
//   frame that wrote to the save file the game asks for syncSaves(), which copies the
//   folder to IndexedDB (one copy at a time; a request during a copy runs once it ends).
//   The copy also runs when the tab is hidden or closed (which the browser may cut short).
// - Hidden tab: the browser runs no animation frames, so the game stands still; the sound
//   is suspended until the tab shows again, and the game is told to drop the lost time.
// - Sound starts after the first touch, click or key (browsers refuse it before a gesture).
// - The safe area comes from the page's CSS (env(safe-area-inset-*) on #safe-area).
// - Page address options: ?script=URL plays a touch script from the same server,
//   ?seed=N fixes the random numbers, ?arg=--flag passes one more command-line argument
//   (repeatable; the game's own parser checks it, nothing else sees it), ?safe-area=T,R,B,L sets the insets in CSS pixels
//   (for tests on screens without a notch).
// - Module.popwave.stats() reports frame times and saves, for tests and measurements.

Module.arguments = Module.arguments || [];

Module.popwave = (function () {
  var params = new URLSearchParams(window.location.search);
  var saveFolder = "/saves";
  var scriptFile = "/tmp/touch-script.txt";

  var wasHidden = false;
  var syncing = false;
  var syncAgain = false;
  var syncsDone = 0;
  var syncError = "";
  var savesLoaded = false;
  var scriptState = "none";  // none, loaded, or why it failed
  var insets = [0, 0, 0, 0];  // top, right, bottom, left in CSS pixels
  var frameMs = [];           // time spent in each frame's step
  var frameIntervalsMs = [];  // time between animation frames
  var frameStart = 0;
  var lastFrameStart = 0;
  var frames = 0;
  var kKeptFrames = 600;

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

  function syncSaves() {
    if (!savesLoaded) return;  // never overwrite IndexedDB with a folder that was not loaded
    if (syncing) {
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
      if (syncAgain) {
        syncAgain = false;
        syncSaves();
      }
    });
  }

  function readInsets() {
    var override = params.get("safe-area");
    if (override) {
      var parts = override.split(",").map(Number);
      if (parts.length === 4 && parts.every(function (n) { return isFinite(n) && n >= 0; })) {
        insets = parts;
        return;
      }
      console.warn("popwave: ignoring safe-area=" + override + " (expected four numbers: top,right,bottom,left)");
    }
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

  function resumeSound() {
    var context = audioContext();
    if (context && context.state === "suspended" && !document.hidden) context.resume();
  }

  function onVisibility() {
    var context = audioContext();
    if (document.hidden) {
      wasHidden = true;
      if (context && context.state === "running") context.suspend();
      syncSaves();
    } else {
      resumeSound();
    }
  }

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
  window.addEventListener("pagehide", syncSaves);
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(type, resumeSound, true);
  });
  window.addEventListener("resize", readInsets);
  window.addEventListener("orientationchange", readInsets);

  var seed = params.get("seed");
  if (seed !== null) {
    if (/^\d+$/.test(seed)) Module.arguments.push("--seed", seed);
    else console.warn("popwave: ignoring seed=" + seed + " (expected a whole number)");
  }

  params.getAll("arg").forEach(function (arg) { Module.arguments.push(arg); });

  Module.preRun = [].concat(Module.preRun || [], function () {
    FS.mkdir(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    ENV.XDG_DATA_HOME = saveFolder;  // the save file goes to /saves/popwave/save.db
    addRunDependency("popwave-saves");
    FS.syncfs(true, function (error) {
      if (error) {
        syncError = String(error);
        console.error("popwave: cannot load saved progress from IndexedDB (" + syncError +
                      "); this visit's progress will not be kept");
      } else {
        savesLoaded = true;
      }
      removeRunDependency("popwave-saves");
    });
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
    keep(frameMs, performance.now() - frameStart);
    frames++;
    if (frames === 1) setStatus("");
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
    stats: function () {
      var context = audioContext();
      return {
        frames: frames,
        frameMsMedian: percentile(frameMs, 0.5),
        frameMsP95: percentile(frameMs, 0.95),
        frameIntervalMsMedian: percentile(frameIntervalsMs, 0.5),
        script: scriptState,
        savesLoaded: savesLoaded,
        syncing: syncing || syncAgain,
        syncsDone: syncsDone,
        syncError: syncError,
        audio: context ? context.state : "none",
        canvasWidth: Module.canvas ? Module.canvas.width : 0,
        canvasHeight: Module.canvas ? Module.canvas.height : 0,
        cssWidth: Module.canvas ? Module.canvas.getBoundingClientRect().width : 0,
        cssHeight: Module.canvas ? Module.canvas.getBoundingClientRect().height : 0,
        devicePixelRatio: window.devicePixelRatio || 1,
        insets: insets.slice(),
      };
    },
  };
})();
