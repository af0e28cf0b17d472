#pragma once
// WebPageOpener: shows a web page outside the game (store page, privacy policy).
#include <string>

namespace pb {

class WebPageOpener {
 public:
  virtual ~WebPageOpener() = default;
  // True only if the page was handed to something that shows it.
  virtual bool Open(const std::string& url) = 0;
};

}  // namespace pb
