#pragma once
// RecordingWebPageOpener: remembers every URL asked for and answers `result`. For tests and the
// headless runner, where no browser may start.
#include <string>
#include <vector>

#include "platform/device/web_page_opener.h"

namespace pb {

class RecordingWebPageOpener : public WebPageOpener {
 public:
  explicit RecordingWebPageOpener(bool result = true) : result(result) {}

  bool Open(const std::string& url) override {
    urls.push_back(url);
    return result;
  }

  std::vector<std::string> urls;
  bool result;
};

}  // namespace pb
