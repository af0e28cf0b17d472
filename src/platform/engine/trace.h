#pragma once
// Trace: what happened, as JSON lines {"frame": N, "event": NAME, ...}. Scenario tests and designers
// read it (--trace FILE). Emitting costs nothing while no sink is attached.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pb {

class Trace {
 public:
  using Sink = std::function<void(const nlohmann::json& line)>;

  bool IsOn() const { return !sinks_.empty(); }
  // Whether a sink hears `event`: a caller whose fields cost something to make asks first.
  bool Wants(const std::string& event) const {
    return std::any_of(sinks_.begin(), sinks_.end(), [&](const Entry& e) { return e.Wants(event); });
  }
  void AddSink(Sink sink) { sinks_.push_back({std::move(sink), {}}); }
  // A sink that hears one event only: while no sink wants an event, its lines are not even made
  // (a tool that watches for one event among thousands a second).
  void AddSink(std::string event, Sink sink) { sinks_.push_back({std::move(sink), std::move(event)}); }
  void SetFrame(int64_t frame) { frame_ = frame; }
  // `fields` is an object of further members, e.g. {{"name", "Title"}}.
  void Emit(const std::string& event, nlohmann::json fields = nlohmann::json::object()) {
    if (!Wants(event)) return;
    nlohmann::json line = {{"frame", frame_}, {"event", event}};
    for (auto& [key, value] : fields.items()) line[key] = value;
    for (auto& entry : sinks_)
      if (entry.Wants(event)) entry.sink(line);
  }

 private:
  struct Entry {
    Sink sink;
    std::string event;  // empty: every event
    bool Wants(const std::string& name) const { return event.empty() || event == name; }
  };
  int64_t frame_ = 0;
  std::vector<Entry> sinks_;
};

}  // namespace pb
