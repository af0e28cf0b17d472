#pragma once
// RecordingAnalytics: keeps every event name in order. For tests.
#include <string>
#include <vector>

#include "platform/analytics/analytics.h"

namespace pb {

class RecordingAnalytics : public Analytics {
 public:
  std::vector<std::string> events;

 protected:
  void Write(std::string_view name) override { events.emplace_back(name); }
};

}  // namespace pb
