#pragma once
// BrowserWebPageOpener: the web build's opener. A page opens in a new tab of the browser the game
// runs in: an http(s) address as SystemWebPageOpener accepts it, or one of the game's own pages
// shipped beside it ("pages/privacy.html"; a file:// address of a content page is taken as that
// page). Anything else is refused.
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/web_page_opener.h"

namespace pb {

class BrowserWebPageOpener : public WebPageOpener {
 public:
  bool Open(const std::string& url) override;

  // The address the page opens for `url`, or nothing when it is refused.
  static std::optional<std::string> PageAddress(std::string_view url);
};

}  // namespace pb
