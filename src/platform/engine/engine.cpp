#include "platform/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "platform/audio/audio_system.h"
#include "platform/device/clock.h"
#include "platform/engine/object_copy.h"

namespace pb {

Engine::Engine(EngineConfig config, const TypeRegistry& registry, const Resources& resources, PlatformServices services)
    : config_(config),
      registry_(registry),
      resources_(resources),
      services_(std::move(services)),
      random_(config.seed),
      scenes_(std::make_unique<SceneManager>(*this, config.is_deterministic_loading)),
      keep_alive_(std::make_unique<Scene>("KeepAlive")),
      active_(std::make_unique<Scene>("")) {
  time_.fixed_delta = config.fixed_steps_per_second > 0 ? 1.0 / config.fixed_steps_per_second : 1.0 / 50.0;
  text_language_ = services_.system_language;
}

Engine::~Engine() {
  // Tear down without hooks: the objects go, sequences first so that no frame outlives its owner.
  sequences_.clear();
  active_.reset();
  keep_alive_.reset();
}

SaveStore& Engine::save() const {
  if (!services_.save) throw std::logic_error("Engine::save: this engine was made without a save store");
  return *services_.save;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void Engine::Frame(double dt) {
  ++time_.frame;
  time_.delta = is_paused_ ? 0 : dt;
  time_.now += time_.delta;
  time_.stage_delta = is_stage_clock_held_ ? 0 : time_.delta;
  time_.stage_now += time_.stage_delta;
  trace_.SetFrame(time_.frame);
  if (services_.clock) services_.clock->Advance(dt);
  if (services_.audio) services_.audio->Update(dt);

  main_queue_.Drain();
  StartPendingComponents();
  if (!is_paused_) {
    RunFixedSteps();
    RunUpdates();
    RunSequences();
  }
  RunPendingDestroys();
  scenes_->Poll();
  // Objects that a newly activated scene destroyed at once (duplicates of services) go at the end of
  // this frame, before they start.
  RunPendingDestroys();
}

// The loops below work on a snapshot of the components taken when the step begins. Components added
// during the step wait for the next frame; a component whose object is switched off meanwhile is
// skipped; nothing is freed before the pending destroys at the end of the frame, so the snapshot's
// pointers stay valid through the step.
std::vector<Component*> Engine::ActiveComponents(Hook hook) const {
  // A copy: hooks called over the snapshot may change the tree, and so the kept list.
  KeptActiveComponents();
  switch (hook) {
    case Hook::kUpdate: return updating_components_;
    case Hook::kFixedUpdate: return fixed_updating_components_;
    case Hook::kAny: break;
  }
  return active_components_;
}

const std::vector<Component*>& Engine::KeptActiveComponents() const {
  if (active_components_generation_ == tree_generation_) return active_components_;
  // Tree order, keep-alive roots first; a subtree that is off or on its way out (no more starts or
  // updates) is passed over whole. The frame's hooks go only to components whose type has them
  // (TypeDescriptor), or whose type the registry does not know: the others' hooks do nothing.
  std::vector<Component*>& list = active_components_;
  list.clear();
  updating_components_.clear();
  fixed_updating_components_.clear();
  auto walk = [&](auto& self, const GameObject& o) -> void {
    if (!o.is_active_self() || o.is_pending_destroy()) return;
    for (auto& c : o.components()) {
      list.push_back(c.get());
      const TypeDescriptor* type = registry_.FindFor(*c);
      if (!type || type->has_update) updating_components_.push_back(c.get());
      if (!type || type->has_fixed_update) fixed_updating_components_.push_back(c.get());
    }
    for (auto& child : o.children()) self(self, *child);
  };
  for (auto& r : keep_alive_->roots()) walk(walk, *r);
  if (active_)
    for (auto& r : active_->roots()) walk(walk, *r);
  active_components_generation_ = tree_generation_;
  return list;
}

namespace {
// PB_SLOW_START_MS=N: every start hook that takes longer than N ms of wall time is printed to
// standard error with its object and type. A scene's first step runs them all, and a scene
// change's slow step is found among them; negative when unset.
double SlowStartMs() {
  static const double ms = [] {
    const char* value = std::getenv("PB_SLOW_START_MS");
    return value ? std::atof(value) : -1.0;
  }();
  return ms;
}
}  // namespace

void Engine::StartPendingComponents() {
  // A component comes to wait for its start only by being switched on, which changes the tree: once
  // a pass has started everything, nothing waits until the tree changes again.
  if (all_started_generation_ == tree_generation_) return;
  const uint64_t generation = tree_generation_;
  // Most changes switch on components that started long ago: the snapshot is taken only when one
  // waits.
  const std::vector<Component*>& kept = KeptActiveComponents();
  if (std::none_of(kept.begin(), kept.end(), [](const Component* c) { return c->is_enabled_ && !c->has_started_; })) {
    all_started_generation_ = generation;
    return;
  }
  const double slow_ms = SlowStartMs();
  for (Component* c : ActiveComponents()) {
    if (c->is_enabled_ && !c->has_started_) {
      c->has_started_ = true;
      if (slow_ms < 0) {
        c->OnStart();
        continue;
      }
      const auto started = std::chrono::steady_clock::now();
      c->OnStart();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      if (ms <= slow_ms) continue;
      const TypeDescriptor* type = registry_.FindFor(*c);
      std::cerr << "slow start: frame " << time_.frame << ", " << c->game_object().Path() << " "
                << (type ? type->name : std::string("?")) << ": " << ms << " ms\n";
    }
  }
  all_started_generation_ = generation;
}

void Engine::RunFixedSteps() {
  constexpr double kSlack = 1e-9;
  fixed_accumulator_ += time_.delta;
  while (fixed_accumulator_ + kSlack >= time_.fixed_delta) {
    fixed_accumulator_ -= time_.fixed_delta;
    for (Component* c : ActiveComponents(Hook::kFixedUpdate))
      if (c->is_enabled_ && c->has_started_) c->OnFixedUpdate(time_.fixed_delta);
  }
}

void Engine::RunUpdates() {
  for (Component* c : ActiveComponents(Hook::kUpdate))
    if (c->is_enabled_ && c->has_started_) c->OnUpdate(time_.delta);
}

// ---------------------------------------------------------------------------------------------
// Sequences
// ---------------------------------------------------------------------------------------------

void Engine::RunSequence(RunningSequence& entry) {
  entry.is_running = true;
  try {
    entry.sequence.Resume(time_.frame, time_.now, time_.stage_now);
  } catch (...) {
    entry.is_running = false;
    entry.is_cancelled = true;
    entry.sequence = Sequence();
    throw;
  }
  entry.is_running = false;
  if (entry.is_cancelled) entry.sequence = Sequence();  // cancelled while it ran: end it now
}

SequenceHandle Engine::StartSequence(Component& owner, Sequence sequence, bool ends_on_disable) {
  if (!sequence.IsValid()) return {};
  // A sequence cannot start on an object that is switched off (it would end at once anyway).
  if (ends_on_disable && !owner.is_enabled_) return {};
  sequences_.push_back(std::make_unique<RunningSequence>(&owner, std::move(sequence), ends_on_disable));
  RunningSequence& entry = *sequences_.back();
  SequenceHandle handle(&entry);
  RunSequence(entry);
  return handle;
}

bool Engine::HasGameClockWait() const {
  for (const auto& entry : sequences_) {
    if (entry->is_cancelled || !entry->owner || entry->owner->game_object().scene() != active_.get()) continue;
    if (entry->sequence.game_wake_time() > time_.now) return true;
  }
  return false;
}

std::vector<Engine::StageWait> Engine::StageClockWaits() const {
  std::vector<StageWait> waits;
  for (const auto& entry : sequences_) {
    if (entry->is_cancelled || !entry->owner || entry->owner->game_object().scene() != active_.get()) continue;
    if (auto wake = entry->sequence.stage_wake_time()) waits.push_back({entry->owner, *wake - time_.stage_now});
  }
  return waits;
}

bool Engine::HasStageClockWait() const {
  for (const auto& wait : StageClockWaits())
    if (wait.seconds_left > 0) return true;
  return false;
}

bool Engine::HasTimedComponent() const {
  if (!active_) return false;
  for (const Component* c : KeptActiveComponents())
    if (c->game_object().scene() == active_.get() && c->is_enabled_ && c->IsTimed()) return true;
  return false;
}

double Engine::StageSecondsToChange(double limit) const {
  if (!active_ || HasGameClockWait()) return 0;
  double nearest = limit;
  for (const auto& wait : StageClockWaits())
    if (wait.seconds_left > 0) nearest = std::min(nearest, wait.seconds_left);
  for (const Component* c : KeptActiveComponents())
    if (c->game_object().scene() == active_.get() && c->is_enabled_ && c->IsTimed())
      nearest = std::min(nearest, c->StageSecondsToChange());
  return std::max(nearest, 0.0);
}

void Engine::StopSequences(Component& owner, bool include_delayed_calls) {
  for (auto& entry : sequences_) {
    if (entry->owner != &owner || entry->is_cancelled) continue;
    if (!entry->ends_on_disable && !include_delayed_calls) continue;
    entry->Cancel();
  }
}

void Engine::RunSequences() {
  // Sequences started during this loop are appended; they already ran up to their first wait, and
  // every wait lasts into a later frame, so the loop only visits those present when it began.
  const size_t count = sequences_.size();
  for (size_t i = 0; i < count; ++i) {
    RunningSequence& entry = *sequences_[i];
    if (entry.is_cancelled || entry.sequence.IsDone()) continue;
    if (entry.sequence.IsDue(time_.frame, time_.now, time_.stage_now)) RunSequence(entry);
  }
  std::erase_if(sequences_, [](const auto& e) { return !e->is_running && (e->is_cancelled || e->sequence.IsDone()); });
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------

void Engine::DeliverActivation(GameObject& o, bool is_becoming_active) {
  // Components first, then children, each in order. Hooks may add children or switch objects, so
  // the loops go by index and re-check the state before every call.
  if (o.is_pending_destroy_ && is_becoming_active) return;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (is_becoming_active) {
      if (!o.IsActiveInHierarchy()) return;
      if (!c.has_been_created_) {
        c.has_been_created_ = true;
        c.OnCreate();
      }
      if (!c.is_enabled_ && o.IsActiveInHierarchy()) {
        c.is_enabled_ = true;
        c.OnEnable();
      }
    } else if (c.is_enabled_) {
      StopSequences(c, false);
      c.is_enabled_ = false;
      c.OnDisable();
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) {
    GameObject& child = *o.children_[i];
    if (child.is_active_self_) DeliverActivation(child, is_becoming_active);
    if (is_becoming_active && !o.IsActiveInHierarchy()) return;
  }
}

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(std::move(name));
  object->engine_ = this;
  TreeChanged();
  if (parent) {
    object->parent_ = parent;
    object->scene_ = parent->scene_;
    parent->ForgetStateWords();
    parent->children_.push_back(std::move(object));
    return *parent->children_.back();
  }
  object->scene_ = active_.get();
  return active_->AddRoot(std::move(object));
}

GameObject& Engine::Instantiate(const GameObject& original, GameObject* parent) {
  const GameObject* originals[] = {&original};
  std::unique_ptr<GameObject> copy = std::move(CopyObjects(originals, registry_).front());
  GameObject& ref = *copy;
  TreeChanged();
  if (parent) {
    ref.parent_ = parent;
    ref.AttachTo(this, parent->scene_);
    parent->ForgetStateWords();
    parent->children_.push_back(std::move(copy));
  } else {
    ref.AttachTo(this, active_.get());
    active_->AddRoot(std::move(copy));
  }
  if (ref.IsActiveInHierarchy()) DeliverActivation(ref, true);
  return ref;
}

void Engine::Destroy(GameObject& object) {
  if (object.is_pending_destroy_) return;
  object.is_pending_destroy_ = true;
  object.ForgetStateWords();
  TreeChanged();
  pending_destroy_.push_back(object.handle());
}

void Engine::KeepAlive(GameObject& object) {
  GameObject& root = object.root();
  if (root.scene_ == keep_alive_.get() || !root.scene_) return;
  TreeChanged();
  auto taken = root.scene_->TakeRoot(&root);
  if (taken) keep_alive_->AddRoot(std::move(taken));
}

void Engine::RunPendingDestroys() {
  // Hooks of destroyed objects may destroy more; keep going until nothing is pending.
  for (int round = 0; round < 100 && !pending_destroy_.empty(); ++round) {
    auto batch = std::move(pending_destroy_);
    pending_destroy_.clear();
    for (auto& handle : batch)
      if (GameObject* o = handle.Get()) DestroyNow(*o);
  }
}

namespace {
void CallDestroyHooks(GameObject& o, Engine& engine) {
  for (auto& c : o.components()) {
    engine.StopSequences(*c, true);
    if (c->has_been_created()) c->OnDestroy();
  }
  for (size_t i = 0; i < o.children().size(); ++i) CallDestroyHooks(*o.children()[i], engine);
}
}  // namespace

void Engine::DestroyNow(GameObject& object) {
  object.is_pending_destroy_ = true;
  object.ForgetStateWords();
  TreeChanged();
  if (object.IsActiveInHierarchy()) DeliverActivation(object, false);
  CallDestroyHooks(object, *this);
  if (GameObject* parent = object.parent_) {
    auto& list = parent->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &object; });
    if (it != list.end()) {
      auto doomed = std::move(*it);  // freed here; its handles expire with it
      list.erase(it);
    }
  } else if (object.scene_) {
    auto doomed = object.scene_->TakeRoot(&object);
  }
}

void Engine::ActivateScene(std::unique_ptr<Scene> scene) {
  if (active_) {
    std::vector<GameObject*> old_roots;
    for (auto& r : active_->roots()) old_roots.push_back(r.get());
    for (GameObject* r : old_roots) DestroyNow(*r);
  }
  active_ = std::move(scene);
  TreeChanged();
  for (auto& r : active_->roots()) r->AttachTo(this, active_.get());
  pressed_ = nullptr;
  std::vector<GameObject*> new_roots;
  for (auto& r : active_->roots()) new_roots.push_back(r.get());
  for (GameObject* r : new_roots)
    if (r->is_active_self() && !r->is_pending_destroy()) DeliverActivation(*r, true);
  trace_.Emit("scene", {{"name", active_->name()}});
  if (on_scene_activated_) on_scene_activated_(active_->name());
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    visit(o);
    for (auto& c : o.children()) walk(*c);
  };
  for (auto& r : keep_alive_->roots()) walk(*r);
  if (active_)
    for (auto& r : active_->roots()) walk(*r);
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  // Services look their controller up many times a frame; the answer holds until the tree changes.
  if (found_tag_generation_ == tree_generation_ && found_tag_ == tag) return found_tag_object_;
  GameObject* found = nullptr;
  auto walk = [&](auto& self, GameObject& o) -> bool {
    if (o.tag() == tag && o.IsActiveInHierarchy()) {
      found = &o;
      return true;
    }
    for (auto& c : o.children())
      if (self(self, *c)) return true;
    return false;
  };
  bool is_found = false;
  for (auto& r : keep_alive_->roots())
    if (!is_found) is_found = walk(walk, *r);
  if (active_ && !is_found)
    for (auto& r : active_->roots())
      if (!is_found) is_found = walk(walk, *r);
  found_tag_ = tag;
  found_tag_object_ = found;
  found_tag_generation_ = tree_generation_;
  return found;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  ForEachObject([&](GameObject& o) {
    if (o.tag() == tag && o.IsActiveInHierarchy()) found.push_back(&o);
  });
  return found;
}

GameObject* Engine::FindPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (Scene* s : {active_.get(), keep_alive_.get()}) {
    if (!s) continue;
    for (auto& r : s->roots()) {
      if (r->name() != first) continue;
      if (rest.empty()) return r.get();
      if (GameObject* o = r->FindPath(rest)) return o;
    }
  }
  return nullptr;
}

const std::vector<GameObject*>& Engine::KeptRootsInDrawOrder() const {
  std::vector<GameObject*>& roots = roots_in_draw_order_;
  if (roots_generation_ == tree_generation_) {
    size_t i = 0;
    while (i < roots.size() && roots[i]->sort_order == roots_sort_orders_[i]) ++i;
    if (i == roots.size()) return roots;
  }
  roots.clear();
  if (active_)
    for (auto& r : active_->roots()) roots.push_back(r.get());
  for (auto& r : keep_alive_->roots()) roots.push_back(r.get());
  std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) { return a->sort_order < b->sort_order; });
  roots_sort_orders_.clear();
  for (const GameObject* r : roots) roots_sort_orders_.push_back(r->sort_order);
  roots_generation_ = tree_generation_;
  return roots;
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

GameObject* Engine::HitTest(Vec2 point) const {
  // The top-most match is the last one in drawing order. Walked backwards (later roots and
  // siblings first, children before their parent) it is the first one met, and the walk ends there.
  auto walk = [&](auto& self, GameObject& o) -> GameObject* {
    if (!o.is_active_self() || o.is_pending_destroy()) return nullptr;
    for (auto c = o.children().rbegin(); c != o.children().rend(); ++c)
      if (GameObject* hit = self(self, **c)) return hit;
    bool takes = std::any_of(o.components().begin(), o.components().end(), [](const auto& c) { return c->TakesPointer(); });
    return takes && o.WorldRect().Contains(point) ? &o : nullptr;
  };
  const std::vector<GameObject*>& roots = KeptRootsInDrawOrder();
  for (auto r = roots.rbegin(); r != roots.rend(); ++r)
    if (GameObject* hit = walk(walk, **r)) return hit;
  return nullptr;
}

void Engine::PointerDown(Vec2 point) { Press(HitTest(point)); }

bool Engine::PointerDownOn(const GameObject& target, Vec2 point) {
  GameObject* hit = HitTest(point);
  if (hit != &target) return false;
  Press(hit);
  return true;
}

void Engine::Press(GameObject* hit) {
  pressed_ = hit ? hit->handle() : Handle<GameObject>();
  if (!hit) return;
  for (size_t i = 0; i < hit->components().size() && pressed_; ++i) {
    Component& c = *hit->components()[i];
    if (c.is_enabled_) c.OnPointerDown();
  }
}

void Engine::PointerUp(Vec2 point) {
  GameObject* target = pressed_.Get();
  pressed_ = nullptr;
  if (!target) return;
  Handle<GameObject> alive = target->handle();
  for (size_t i = 0; alive && i < target->components().size(); ++i) {
    Component& c = *target->components()[i];
    if (c.is_enabled_) c.OnPointerUp();
  }
  if (!alive || !target->IsActiveInHierarchy() || HitTest(point) != target) return;
  for (size_t i = 0; alive && i < target->components().size(); ++i) {
    Component& c = *target->components()[i];
    if (c.is_enabled_) c.OnClick();
  }
}

}  // namespace pb
