#pragma once
// The page around the game in a browser build (tools/web/page/), as the C++ side calls it. On the
// desktop every function does nothing and reports success, so callers need no #ifdef.
#include <string>

namespace pb {

// Whether the typefaces of text language `code` ("ja", "zh-Hant", ...) are in the file system.
// When not, the page starts downloading them and later calls pb_web_fonts_arrived().
bool WebFontsReady(const std::string& code);

// A save was committed: the page writes the store back to IndexedDB. Write-backs never overlap;
// one asked for during another runs after it, with the files as they are then.
void WebSaveCommitted();

// Opens `url` in a new tab. Called while the page handles the player's tap, so that the browser
// counts it as the player's own action and does not block it as a popup.
bool WebOpenInNewTab(const std::string& url);

}  // namespace pb
