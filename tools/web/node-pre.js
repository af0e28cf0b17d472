// puzzlebox-node.js under node: the host's content and generated folders appear as /content and
// /gen (PB_HOST_CONTENT, PB_HOST_GEN), and the host's temporary folder as /tmp, before main runs.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var mounts = { '/content': process.env.PB_HOST_CONTENT, '/gen': process.env.PB_HOST_GEN, '/work': process.env.PB_HOST_WORK };
  Object.keys(mounts).forEach(function (at) {
    if (!mounts[at]) return;
    FS.mkdirTree(at);
    FS.mount(NODEFS, { root: mounts[at] }, at);
  });
});

// What the page provides in a browser: the languages (from LANG, as SDL reads them on the
// desktop), and write-backs, typefaces and tabs, which mean nothing here.
if (typeof navigator === 'undefined') {
  var pbLang = (process.env.LANG || '').split('.')[0].replace('_', '-');
  globalThis.navigator = { languages: pbLang && pbLang !== 'C' && pbLang !== 'POSIX' ? [pbLang] : [], language: pbLang };
}
Module.pbSyncSaves = function () {};
Module.pbFontsReady = function () { return true; };
Module.pbOpenInNewTab = function () { return false; };
