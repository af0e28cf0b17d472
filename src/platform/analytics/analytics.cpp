/*
 * Writes events synchronously; the observer, if set, runs after Write returns.
 */
#include "platform/analytics/analytics.h"

namespace pb {

Analytics::~Analytics() = default;

void Analytics::LogEvent(std::string_view name) {
  Write(name);
  if (on_event_) on_event_(std::string(name));
}

}  // namespace pb
