#pragma once
// Trace: what happened, as JSON lines {"frame": N, "event": NAME, ...}. Scenario tests and designers
// read it (--trace FILE). Emitting costs nothing while no sink is attached.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pb {

class Trace {
 public:
  using Sink = std::function<void(const nlohmann::json& line)>;

  bool IsOn() const { return !sinks_.empty(); }
  void AddSink(Sink sink) { sinks_.push_back(std::move(sink)); }
  void SetFrame(int64_t frame) { frame_ = frame; }
  // `fields` is an object of further members, e.g. {{"name", "Title"}}.
  void Emit(const std::string& event, nlohmann::json fields = nlohmann::json::object()) {
    if (sinks_.empty()) return;
    nlohmann::json line = {{"frame", frame_}, {"event", event}};
    for (auto& [key, value] : fields.items()) line[key] = value;
    for (auto& sink : sinks_) sink(line);
  }

 private:
  int64_t frame_ = 0;
  std::vector<Sink> sinks_;
};

}  // namespace pb
