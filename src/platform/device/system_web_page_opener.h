#pragma once
// SystemWebPageOpener: opens http(s) pages in the desktop's browser through xdg-open, found on
// PATH and started directly (no shell), the URL as its one argument.
#include <string>
#include <string_view>

#include "platform/device/web_page_opener.h"

namespace pb {

class SystemWebPageOpener : public WebPageOpener {
 public:
  // Waits for xdg-open; true only if it ran and exited 0. A URL that IsOpenable rejects returns
  // false without starting anything.
  bool Open(const std::string& url) override;

  // "http://" or "https://" (lowercase) followed by a host, and nothing but printable ASCII with
  // no spaces: anything else could be read as an option or a local file by the opener.
  static bool IsOpenable(std::string_view url);
};

}  // namespace pb
