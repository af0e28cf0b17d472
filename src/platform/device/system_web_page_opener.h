#pragma once
// SystemWebPageOpener: opens http(s) pages in the desktop's browser through xdg-open, found on
// PATH and started directly (no shell), the URL as its one argument. A page of the game's own
// ("pages/info.html") is opened as the file URL of the file that Resources finds under the content
// root; nothing else local is ever opened.
#include <string>
#include <string_view>

#include "platform/device/web_page_opener.h"
#include "platform/base/resources.h"

namespace pb {

class SystemWebPageOpener : public WebPageOpener {
 public:
  // Without `resources` only http(s) URLs open.
  explicit SystemWebPageOpener(const Resources* resources = nullptr) : resources_(resources) {}

  // Waits for xdg-open; true only if it ran and exited 0. A URL that IsOpenable rejects returns
  // false without starting anything.
  bool Open(const std::string& url) override;

  // "http://" or "https://" (lowercase) followed by a host, and nothing but printable ASCII with
  // no spaces: anything else could be read as an option or a local file by the opener.
  static bool IsOpenable(std::string_view url);

  // "file://" + the absolute path, every byte but unreserved ones and '/' percent-encoded.
  static std::string FileUrl(const std::filesystem::path& file);

 private:
  const Resources* resources_;
};

}  // namespace pb
