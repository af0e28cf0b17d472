// Shows the section of the reader's language on the game's own pages (privacy, information).
// The section: the one the address names, or the browser's language, or English.
function show() {
  var lang = location.hash.slice(1);
  if (!document.getElementById(lang)) {
    var browser = (navigator.language || "en").toLowerCase();
    lang = browser.indexOf("ja") === 0 || browser.indexOf("ko") === 0 ? "ja" : browser.indexOf("zh") === 0 ? "zh" : "en";
  }
  var sections = document.getElementsByTagName("section");
  for (var i = 0; i < sections.length; i++) sections[i].className = sections[i].id === lang ? "" : "hidden";
  document.documentElement.lang = document.getElementById(lang).lang;
}
window.addEventListener("hashchange", show);
show();
