#pragma once
// JsonLinesAnalytics: appends one line {"time":"...","name":"..."} per event to a file, flushed at
// once so a crash loses nothing already logged. A file that cannot be opened or written is not an
// error: the game runs on and the events are dropped.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/analytics/analytics.h"

namespace pb {

class JsonLinesAnalytics : public Analytics {
 public:
  // `local_time_text` gives the "time" of each event, e.g. the Clock's Now().ToText(). The file's
  // folder is created if missing.
  JsonLinesAnalytics(std::filesystem::path file, std::function<std::string()> local_time_text);

  bool IsWriting() const { return out_.is_open(); }

 protected:
  void Write(std::string_view name) override;

 private:
  std::filesystem::path file_;
  std::function<std::string()> local_time_text_;
  std::ofstream out_;
};

}  // namespace pb
