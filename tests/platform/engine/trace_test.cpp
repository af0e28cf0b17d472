// The trace's sinks: one that hears every event, and one that hears a single event; and which
// events are wanted, which callers ask before they make costly fields.
#include "platform/engine/trace.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(Trace, ASinkForOneEventHearsOnlyThatEventWhileASinkForAllHearsEveryLine) {
  Trace trace;
  std::vector<std::string> all, loads;
  trace.AddSink([&](const nlohmann::json& line) { all.push_back(line["event"]); });
  trace.AddSink("scene_load", [&](const nlohmann::json& line) { loads.push_back(line["name"]); });
  trace.SetFrame(3);
  trace.Emit("sound", {{"num", 1}});
  trace.Emit("scene_load", {{"name", "Title"}});
  trace.Emit("message", {{"text", "x"}});
  EXPECT_EQ(all, (std::vector<std::string>{"sound", "scene_load", "message"}));
  EXPECT_EQ(loads, (std::vector<std::string>{"Title"}));
}

TEST(Trace, AnEventIsWantedExactlyWhenASinkWouldHearIt) {
  Trace trace;
  EXPECT_FALSE(trace.Wants("message"));
  trace.AddSink("scene_load", [](const nlohmann::json&) {});
  EXPECT_TRUE(trace.Wants("scene_load"));
  EXPECT_FALSE(trace.Wants("message"));
  trace.AddSink([](const nlohmann::json&) {});
  EXPECT_TRUE(trace.Wants("message"));
}

}  // namespace
}  // namespace pb
