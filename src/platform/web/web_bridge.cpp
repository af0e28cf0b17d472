/*
 * Forwards three calls to functions the page has put on Module in an Emscripten build; other
 * builds compile fixed answers instead.
 */
#include "platform/web/web_bridge.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pb {

#ifdef __EMSCRIPTEN__

bool WebFontsReady(const std::string& code) {
  // UTF8ToString turns the C string's address into a JavaScript string, and the ternary gives
  // EM_ASM_INT the integer it returns.
  return EM_ASM_INT({ return Module.pbFontsReady(UTF8ToString($0)) ? 1 : 0; }, code.c_str()) != 0;
}

void WebSaveCommitted() {
  EM_ASM({ Module.pbSyncSaves(); });
}

bool WebOpenInNewTab(const std::string& url) {
  return EM_ASM_INT({ return Module.pbOpenInNewTab(UTF8ToString($0)) ? 1 : 0; }, url.c_str()) != 0;
}

#else

bool WebFontsReady(const std::string&) { return true; }
void WebSaveCommitted() {}
bool WebOpenInNewTab(const std::string&) { return false; }

#endif

}  // namespace pb
