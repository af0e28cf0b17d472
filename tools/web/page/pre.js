// The page's side of the game (linked into puzzlebox.js): the save folder in IndexedDB, the
// typefaces fetched per language, taps, the back gesture, links, sound while hidden. index.html
// defines Module with `canvas` and `pbFonts` (from fonts.json) before this runs.

// ---- saves: /save is IndexedDB; the game finds its folder through XDG_DATA_HOME ----
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.XDG_DATA_HOME = '/save';
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('pb-saves');
  FS.syncfs(true, function (error) {
    if (error) console.warn('puzzlebox: saves could not be read from IndexedDB', error);
    removeRunDependency('pb-saves');
  });
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
});

// One write-back at a time; a commit during one is written by the next, with the files as they
// are then (each commit is complete in the files before the game goes on).
var pbSync = { running: false, again: false };
Module.pbSyncSaves = function () {
  if (pbSync.running) { pbSync.again = true; return; }
  pbSync.running = true;
  FS.syncfs(false, function done(error) {
    if (error) console.warn('puzzlebox: saves could not be written to IndexedDB', error);
    if (pbSync.again) { pbSync.again = false; FS.syncfs(false, done); } else { pbSync.running = false; }
  });
};

// ---- typefaces: fonts.json names each file and the languages that draw with it ----
var pbFontState = { present: {}, fetching: {} };
function pbFontGroup(code) {
  code = (code || '').toLowerCase();
  if (code.indexOf('zh') === 0) return 'zh';
  if (code.indexOf('en') === 0) return 'en';
  return 'ja';
}
function pbFontFiles(group) {
  return (Module.pbFonts || []).filter(function (f) { return f.languages.indexOf(group) >= 0; })
    .map(function (f) { return f.file; });
}
function pbFetchFonts(files, onDone) {
  var left = files.filter(function (f) { return !pbFontState.present[f]; });
  var count = left.length;
  if (count === 0) { onDone(); return; }
  left.forEach(function (file) {
    if (pbFontState.fetching[file]) { pbFontState.fetching[file].push(finish); return; }
    pbFontState.fetching[file] = [finish];
    fetch(file).then(function (r) {
      if (!r.ok) throw new Error(file + ': ' + r.status);
      return r.arrayBuffer();
    }).then(function (bytes) {
      FS.mkdirTree('/gen/' + file.substring(0, file.lastIndexOf('/')));
      FS.writeFile('/gen/' + file, new Uint8Array(bytes));
      pbFontState.present[file] = true;
    }).catch(function (e) {
      console.warn('puzzlebox: typeface not loaded', e);
    }).then(function () {
      var waiting = pbFontState.fetching[file];
      delete pbFontState.fetching[file];
      waiting.forEach(function (cb) { cb(); });
    });
  });
  function finish() { if (--count === 0) onDone(); }
}
Module.pbFontsReady = function (code) {
  var files = pbFontFiles(pbFontGroup(code));
  var missing = files.filter(function (f) { return !pbFontState.present[f]; });
  if (missing.length === 0) return true;
  pbFetchFonts(missing, function () { Module._pb_web_fonts_arrived(); });
  return false;
};
Module.preRun.push(function () {
  // The faces of the browser's first language come with the start; others when first shown.
  var languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
  addRunDependency('pb-fonts');
  pbFetchFonts(pbFontFiles(pbFontGroup(languages[0])), function () { removeRunDependency('pb-fonts'); });
});

// ---- links: opened while the page handles the tap, so they are the player's own action ----
Module.pbOpenInNewTab = function (url) {
  var opened = window.open(url, '_blank');
  if (opened) opened.opener = null;
  return !!opened;
};

// ---- input: the game handles a tap inside the page's own handler ----
Module.pbAttachInput = function (canvas) {
  var pressing = null;
  function send(isDown, e) {
    var r = canvas.getBoundingClientRect();
    var x = (e.clientX - r.left) * canvas.width / Math.max(r.width, 1);
    var y = (e.clientY - r.top) * canvas.height / Math.max(r.height, 1);
    Module._pb_web_pointer(isDown ? 1 : 0, x, y, canvas.width, canvas.height);
  }
  canvas.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    if (pressing !== null) return;  // one pointer at a time, as on the desktop
    pressing = e.pointerId;
    if (canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended' && !document.hidden) audio.resume();
    send(true, e);
  });
  canvas.addEventListener('pointerup', function (e) {
    e.preventDefault();
    if (e.pointerId !== pressing) return;
    pressing = null;
    send(false, e);
  });
  canvas.addEventListener('pointercancel', function (e) {
    if (e.pointerId !== pressing) return;
    pressing = null;
    Module._pb_web_pointer(0, -1e6, -1e6, canvas.width, canvas.height);  // released, but not clicked
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // The phone's back gesture: a history entry of our own catches it.
  history.pushState({ puzzlebox: true }, '');
  window.addEventListener('popstate', function () {
    if (Module._pb_web_back()) history.pushState({ puzzlebox: true }, '');
    else history.back();
  });

  // No music while the page is hidden; the saves are written back then too.
  document.addEventListener('visibilitychange', function () {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (document.hidden) {
      if (audio && audio.state === 'running') audio.suspend();
      Module.pbSyncSaves();
    } else if (audio && audio.state === 'suspended') {
      audio.resume();
    }
  });
};
