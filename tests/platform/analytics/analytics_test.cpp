/*
 * Checks two analytics sinks: one that appends each event to a file as a line of JSON, and one
 * that keeps event names in memory. Both pass each event to an optional observer. The file tests
 * supply their own clock function, which makes the written times predictable, and read the file
 * back from a scratch folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/analytics/json_lines_analytics.h"
#include "platform/analytics/recording_analytics.h"
#include "platform/save/scratch_folder.h"

namespace pb {
namespace {

using test_support::ReadBytes;
using test_support::ScratchFolder;
using test_support::WriteBytes;

// Splits at newlines and expects the text to end with one, so a half-written last line fails the
// test instead of passing as a whole one. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the file ends without a newline";
  return lines;
}

TEST(JsonLinesAnalyticsTest, EachEventIsOneLineWithTimeThenNameWrittenAtOnce) {
  ScratchFolder folder;
  const auto file = folder.Path() / "analytics.jsonl";
  int tick = 0;
  // The clock advances on every call, so the times 00 and 01 below also show that it is read
  // exactly once per event.
  JsonLinesAnalytics analytics(file, [&] { return "2024-03-10T07:05:0" + std::to_string(tick++); });
  ASSERT_TRUE(analytics.IsWriting());

  analytics.LogEvent("first_launch");
  // The file is read while the logger is still open, so the event must have been flushed already,
  // not held until destruction.
  EXPECT_EQ(ReadBytes(file), "{\"time\":\"2024-03-10T07:05:00\",\"name\":\"first_launch\"}\n");
  analytics.LogEvent("stage_clear");
  const auto lines = Lines(ReadBytes(file));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "{\"time\":\"2024-03-10T07:05:01\",\"name\":\"stage_clear\"}");
}

TEST(JsonLinesAnalyticsTest, NamesThatNeedEscapingStayOnOneLine) {
  ScratchFolder folder;
  const auto file = folder.Path() / "analytics.jsonl";
  const std::vector<std::string> names = {"say \"hi\"", "two\nlines", "back\\slash", "日本語",
                                          std::string("bad \xff utf8")};
  {
    JsonLinesAnalytics analytics(file, [] { return "t"; });
    for (const auto& name : names) analytics.LogEvent(name);
  }
  const auto lines = Lines(ReadBytes(file));
  ASSERT_EQ(lines.size(), names.size());
  // Stops before the last name: its invalid byte cannot come back unchanged, so it is checked
  // separately below.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    const auto line = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(line.size(), 2u);
    EXPECT_EQ(line["time"], "t");
    EXPECT_EQ(line["name"], names[i]);
  }
  // The lone 0xFF byte is not valid UTF-8 and is replaced by U+FFFD, whose encoding is EF BF BD.
  // The event is kept and the line still parses.
  EXPECT_EQ(nlohmann::json::parse(lines.back())["name"], "bad \xEF\xBF\xBD utf8");
}

TEST(JsonLinesAnalyticsTest, AppendsToWhatAnEarlierRunLogged) {
  ScratchFolder folder;
  const auto file = folder.Path() / "logs" / "analytics.jsonl";  // folder created on demand
  // Each temporary logger is destroyed at the end of its statement, so the second opens the file
  // afresh and must not truncate it.
  JsonLinesAnalytics(file, [] { return "a"; }).LogEvent("one");
  JsonLinesAnalytics(file, [] { return "b"; }).LogEvent("two");
  const auto lines = Lines(ReadBytes(file));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["name"], "one");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "two");
}

TEST(JsonLinesAnalyticsTest, AFileThatCannotBeOpenedDropsEventsButStillTellsTheObserver) {
  ScratchFolder folder;
  WriteBytes(folder.Path() / "plain", "x");
  // The parent path is a regular file, so neither the folder nor the log inside it can be created.
  JsonLinesAnalytics analytics(folder.Path() / "plain" / "analytics.jsonl", [] { return "t"; });
  EXPECT_FALSE(analytics.IsWriting());
  std::vector<std::string> seen;
  analytics.SetOnEvent([&](const std::string& name) { seen.push_back(name); });
  analytics.LogEvent("dropped");
  EXPECT_EQ(seen, std::vector<std::string>{"dropped"});
  EXPECT_EQ(ReadBytes(folder.Path() / "plain"), "x");
}

TEST(RecordingAnalyticsTest, KeepsEventsInOrderAndTheObserverSeesEachOne) {
  RecordingAnalytics analytics;
  std::vector<std::string> seen;
  analytics.SetOnEvent([&](const std::string& name) {
    // Recording the event count at the moment of the call shows that the event is stored before
    // the observer runs.
    seen.push_back(name + "@" + std::to_string(analytics.events.size()));
  });
  analytics.LogEvent("a");
  analytics.LogEvent("b");
  // A null observer switches notification off; "c" is still recorded but no longer seen.
  analytics.SetOnEvent(nullptr);
  analytics.LogEvent("c");
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"a@1", "b@2"}));  // called after the write
}

}  // namespace
}  // namespace pb
