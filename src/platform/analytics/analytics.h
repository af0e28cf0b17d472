#pragma once
// Analytics: named events the game reports (first launch, stage cleared, ...). Logging never
// fails as far as the game is concerned; where an event goes is up to the implementation.
#include <functional>
#include <string>
#include <string_view>

namespace pb {

class Analytics {
 public:
  using OnEvent = std::function<void(const std::string& name)>;

  Analytics() = default;
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;
  virtual ~Analytics();

  // Hands the event to the implementation, then to the observer.
  void LogEvent(std::string_view name);

  // Called after each event (the trace prints them). One observer; an empty function removes it.
  void SetOnEvent(OnEvent on_event) { on_event_ = std::move(on_event); }

 protected:
  virtual void Write(std::string_view name) = 0;

 private:
  OnEvent on_event_;
};

}  // namespace pb
