/*
 * Three small components give their fields and operations names through Describe, and act by
 * flipping objects' active flags or asking the engine for a scene.
 */
#include "app/demo_components.h"

#include "platform/engine/engine.h"

namespace pb {

void ObjectSwitch::Describe(TypeInfo<ObjectSwitch>& t) {
  t.Field("objects", &ObjectSwitch::objects).Operation("Toggle", &ObjectSwitch::Toggle);
}

void ObjectSwitch::Toggle() {
  // Each object flips from its own flag, so a mixed list stays mixed; empty handles are skipped.
  for (auto& o : objects)
    if (o) o->SetActive(!o->is_active_self());
}

void Blinker::Describe(TypeInfo<Blinker>& t) { t.Field("target", &Blinker::target).Field("interval", &Blinker::interval); }

void Blinker::OnEnable() { StartSequence(Blink()); }

Sequence Blinker::Blink() {
  while (true) {
    // The wait comes first, so the target keeps its starting state for one interval; `interval` is
    // read anew each round.
    co_await Seconds{interval};
    if (target) target->SetActive(!target->is_active_self());
  }
}

void SceneLink::Describe(TypeInfo<SceneLink>& t) { t.Operation("Load", &SceneLink::Load, ValueKind::kSceneName); }

void SceneLink::Load(std::string scene) { engine().scenes().LoadAsync(scene); }

}  // namespace pb
