#include "platform/device/browser_web_page_opener.h"

#include "platform/device/system_web_page_opener.h"
#include "platform/web/web_bridge.h"

namespace pb {

namespace {

constexpr std::string_view kPagesFolder = "pages/";

// "pages/" + a name of letters, digits, "-", "_" and "." segments, no "..": stays in the folder.
bool IsOwnPage(std::string_view path) {
  if (!path.starts_with(kPagesFolder) || path.size() == kPagesFolder.size()) return false;
  if (path.find("..") != std::string_view::npos) return false;
  for (char c : path.substr(kPagesFolder.size())) {
    const bool is_plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '/';
    if (!is_plain) return false;
  }
  // A trailing slash names a folder, not a page.
  return path.back() != '/';
}

}  // namespace

std::optional<std::string> BrowserWebPageOpener::PageAddress(std::string_view url) {
  if (SystemWebPageOpener::IsOpenable(url)) return std::string(url);
  if (url.starts_with("file://")) {
    const size_t at = url.rfind("/pages/");
    if (at == std::string_view::npos) return std::nullopt;
    url = url.substr(at + 1);
  }
  if (IsOwnPage(url)) return std::string(url);
  return std::nullopt;
}

bool BrowserWebPageOpener::Open(const std::string& url) {
  const auto address = PageAddress(url);
  return address && WebOpenInNewTab(*address);
}

}  // namespace pb
