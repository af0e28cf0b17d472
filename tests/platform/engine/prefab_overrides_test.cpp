// A prefab use's "with" overrides: which object and which component each one reaches, and the
// errors, as a plain scan of the prefab's lists would find them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/text.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

using testing::HasSubstr;

class PrefabOverridesTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The box holds the cases where a lookup has to choose: two children with one name, two Texts
    // on one object, and a child with no name at all.
    WriteContent("prefabs/box.json", R"({"name": "Box", "children": [
        {"name": "Label", "components": [{"type": "Text", "text": "first"}]},
        {"name": "Label", "components": [{"type": "Text", "text": "second"}]},
        {"name": "Shelf", "children": [{"name": "Tag", "components": [
            {"type": "Text", "text": "one"}, {"type": "Text", "text": "two"}]}]},
        {"components": [{"type": "Text", "text": "unnamed"}]}]})");
  }

  // Takes the Texts from the object at the path downwards and picks one by index; at() throws if
  // there are too few.
  std::string TextAt(const std::string& path, int component = 0) {
    return Find(path).GetComponentsInChildren<Text>(true).at(component)->text;
  }
};

TEST_F(PrefabOverridesTest, ReachTheFirstChildOfANameAndTheLastComponentOfAType) {
  WriteContent("scenes/S.json", R"({"objects": [{"prefab": "box", "with": {
      "Label": {"Text": {"text": "changed"}},
      "Shelf/Tag": {"Text": {"text": "changed"}},
      "Shelf/Tag/": {"Text": {"text": "never"}}}}]})");
  // The slash at the end asks for one more step below Tag, and nothing there matches it. The whole
  // load fails, rather than the override being ignored or given to Tag.
  EXPECT_THAT(LoadSceneError("S"), HasSubstr("no object \"Shelf/Tag/\""));

  WriteContent("scenes/S.json", R"({"objects": [{"prefab": "box", "with": {
      "Label": {"Text": {"text": "changed"}},
      "Shelf/Tag": {"Text": {"text": "changed"}}}}]})");
  LoadScene("S");
  // Both children are called Label, so they are told apart by index. Among objects the first match
  // wins, among components the last: Tag's Text 0 keeps "one" and Text 1 is changed.
  EXPECT_EQ(TextAt("Box/0"), "changed");
  EXPECT_EQ(TextAt("Box/1"), "second");
  EXPECT_EQ(TextAt("Box/Shelf/Tag", 0), "one");
  EXPECT_EQ(TextAt("Box/Shelf/Tag", 1), "changed");
}

TEST_F(PrefabOverridesTest, ATypeChangedByOneOverrideIsFoundByTheNext) {
  WriteContent("prefabs/pair.json", R"({"name": "Pair", "children": [{"name": "A", "components": [
      {"type": "Nothing"}]}]})");
  // No type "Nothing" is registered, so the scene loads only if the first override turns it into a
  // Text before components are built. The second must then find it under its new type, not in a
  // list made earlier. "Nothing" comes before "Text" both as written and by alphabet.
  WriteContent("scenes/S.json", R"({"objects": [{"prefab": "pair", "with": {
      "A": {"Nothing": {"type": "Text"}, "Text": {"text": "found"}}}}]})");
  LoadScene("S");
  EXPECT_EQ(TextAt("Pair/A"), "found");
}

TEST_F(PrefabOverridesTest, ANameThatIsNoTextIsAnErrorWhereAScanWouldMeetIt) {
  WriteContent("prefabs/odd.json", R"({"name": "Odd", "children": [{"name": "A"}, {"name": 7}, {"name": "B"}]})");
  WriteContent("scenes/Before.json", R"({"objects": [{"prefab": "odd", "with": {"A": {}}}]})");
  WriteContent("scenes/After.json", R"({"objects": [{"prefab": "odd", "with": {"B": {}}}]})");
  // The search for A ends at the first child and never reads the name 7, while the search for B
  // has to pass it. Only this one message is ruled out here, so the load may still fail on the odd
  // name for another reason.
  EXPECT_THAT(LoadSceneError("Before"), testing::Not(HasSubstr("type must be string")));
  EXPECT_THAT(LoadSceneError("After"), HasSubstr("type must be string"));
}

}  // namespace
}  // namespace pb
