// The state hash of a scene changed in play is the hash of a scene built that way: what it keeps of
// each object between hashes follows the changes.
#include "platform/engine/scene_state.h"

#include <functional>

#include <gtest/gtest.h>

#include "stage_objects/active_view.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

class SceneStateTest : public EngineFixture {
 protected:
  uint64_t Hash() { return HashSceneState(*engine_->active_scene(), registry_, true); }
};

std::string Room(const std::string& box) {
  return R"({"objects": [{"name": "Room", "children": [)" + box + R"(, {"name": "Keep", "id": "keep"}]}]})";
}

// The box of Room with these members besides its name, and these children (A and B as they start).
std::string Box(const std::string& members, const std::string& children = R"({"name": "A"}, {"name": "B"})") {
  return R"({"name": "Box", )" + members + (members.empty() ? "" : ", ") + R"("children": [)" + children + "]}";
}

TEST_F(SceneStateTest, AChangeMadeInPlayAfterAHashGivesTheHashOfTheSceneBuiltWithIt) {
  struct Case {
    const char* what;
    std::string built;
    std::function<void(GameObject& box)> change;
  };
  // Nothing in Room keeps state but in the first case: the hash keeps a word for each part until
  // it changes, and a change below must reach the words kept above it.
  const std::vector<Case> cases = {
      {"a component that keeps state added",
       Room(Box(R"("components": [{"type": "ActiveView", "NonActive_objs": ["#keep"]}])")),
       [](GameObject& box) { box.AddComponent<ActiveView>(); }},
      {"the object renamed", Room(R"({"name": "Crate", "children": [{"name": "A"}, {"name": "B"}]})"),
       [](GameObject& box) { box.set_name("Crate"); }},
      {"the object switched off", Room(Box(R"("active": false)")), [](GameObject& box) { box.SetActive(false); }},
      {"a child switched off", Room(Box("", R"({"name": "A", "active": false}, {"name": "B"})")),
       [](GameObject& box) { box.ChildNamed("A")->SetActive(false); }},
      {"a child destroyed", Room(Box("", R"({"name": "B"})")),
       [this](GameObject& box) { engine_->Destroy(*box.ChildNamed("A")); }},
      {"a child added", Room(Box("", R"({"name": "A"}, {"name": "B"}, {"name": "C"})")),
       [this](GameObject& box) { engine_->CreateObject("C", &box); }},
      {"the children reordered", Room(Box("", R"({"name": "B"}, {"name": "A"})")),
       [](GameObject& box) { box.ChildNamed("A")->SetAsLastSibling(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteContent("scenes/Built.json", c.built);
    LoadScene("Built");
    const uint64_t built = Hash();
    WriteContent("scenes/Before.json", Room(Box("")));
    LoadScene("Before");
    const uint64_t before = Hash();
    c.change(Find("Room/Box"));
    EXPECT_NE(Hash(), before);
    EXPECT_EQ(Hash(), built);
  }
}

TEST_F(SceneStateTest, AStateFieldChangedInPlayChangesTheHashAndChangedBackRestoresIt) {
  WriteContent("scenes/S.json", Room(R"({"name": "Box", "components": [{"type": "ActiveView", "NonActive_objs": ["#keep"]}]})"));
  LoadScene("S");
  const uint64_t before = Hash();
  ActiveView& view = *Find("Room/Box").GetComponent<ActiveView>();
  view.isActProcessing = true;
  EXPECT_NE(Hash(), before);
  view.isActProcessing = false;
  EXPECT_EQ(Hash(), before);
}

}  // namespace
}  // namespace pb
