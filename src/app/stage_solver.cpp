#include "app/stage_solver.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <unordered_map>

#include "app/frame_step.h"
#include "platform/engine/button.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_state.h"
#include "platform/engine/text.h"
#include "stage/stage_controller.h"
#include "stage_objects/item_drop_view.h"
#include "stage_objects/item_list_controller.h"
#include "stage_objects/item_view.h"

namespace pb {
namespace {

constexpr double kFrame = kFixedFrameSeconds;
// Frames after the scene is loaded before the first move: the start message has been set.
constexpr int kStartFrames = 4;
// Frames after a release before the state is read: triggers that watch objects or the inventory
// fire within them.
constexpr int kSettleFrames = 2;
// Before a single tap on an inventory slot whose double-tap clock (0.5 s) still runs, the solver
// lets it run out, so that the tap is a tap of its own.
constexpr int kSlotClockFrames = 31;
// A wait runs the stage clock frame by frame while something is timed (a sequence waiting for a
// time, a component that counts), until something other than a timer changes; it gives up after
// this long without a change, and such a wait is no move.
constexpr double kWaitLimitSeconds = 60.0;
// Known moves played in place to reach a state with untried moves; farther than this, a fresh load.
constexpr int kLongestWalk = 40;

nlohmann::json ScriptSetup(const SolverSettings& settings) {
  // The one-time tutorial overlay is taken as seen, so that every stage starts alike.
  // Taps take no puzzle time: only waits run the stage clock.
  return {{"scene", settings.scene}, {"seed", settings.seed}, {"date", settings.date}, {"lang", settings.lang},
          {"ads", "reward"}, {"save", {{"tutorial", 0}}}, {"stage_clock", "held"}};
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A path that Engine::FindPath resolves to this object: names, or a child index where siblings
// share the name (inventory slots) or the name reads as a number.
// The object's own part of that path.
std::string PathPart(const GameObject& o) {
  const GameObject* parent = o.parent();
  if (!parent) return o.name();
  int same = 0, index = 0, i = 0;
  for (const auto& sibling : parent->children()) {
    if (sibling->is_pending_destroy()) continue;
    if (sibling->name() == o.name()) ++same;
    if (sibling.get() == &o) index = i;
    ++i;
  }
  const std::string& name = o.name();
  bool is_number = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Inventory slots go by their place, as walkthroughs name them.
  if (same > 1 || is_number || o.GetComponent<ItemView>()) return std::to_string(index);
  return name;
}

std::string UniquePath(const GameObject& object) {
  std::string path = PathPart(object);
  for (const GameObject* o = object.parent(); o; o = o->parent()) path = PathPart(*o) + "/" + path;
  return path;
}

bool TakesPointer(const GameObject& o) {
  return std::any_of(o.components().begin(), o.components().end(), [](const auto& c) { return c->TakesPointer(); });
}

// The player's settings (the options panel and the button that opens it) change how the game
// reads, never the puzzle: they are no moves.
bool IsPlayerSetting(const GameObject& o) {
  const Button* button = o.GetComponent<Button>();
  return button && !button->on_click.empty() &&
         std::all_of(button->on_click.begin(), button->on_click.end(),
                     [](const ClickBinding& b) { return b.component == "OptionsPanel"; });
}

class Search {
 public:
  explicit Search(const SolverSettings& settings) : settings_(settings) {}

  SolveResult Run() {
    result_.scene = settings_.scene;
    const double start = CpuSeconds();
    if (Open()) Explore();
    if (result_.error.empty() && result_.is_finished) {
      Analyse();
      if (result_.error.empty()) ConfirmRoads();
    }
    result_.seconds = CpuSeconds() - start;
    return std::move(result_);
  }

 private:
  // ---- the session ----
  bool Open() {
    SessionSetup setup;
    setup.options.is_headless = true;
    setup.options.scene = settings_.scene;
    setup.options.content_dir = settings_.content_dir;
    setup.options.seed = settings_.seed;
    setup.options.date = settings_.date;
    setup.options.lang = settings_.lang;
    setup.options.ads = "reward";  // the search may watch every rewarded video to its reward
    setup.save_fixture = ScriptSetup(settings_)["save"];
    setup.is_scripted = true;       // a fresh temporary folder
    setup.is_save_in_memory = true; // the save is restored before every fresh load
    setup.is_stage_clock_held = true;  // let go only while a wait runs
    session_ = std::make_unique<GameSession>(setup);
    if (auto error = session_->Start(); !error.empty()) {
      result_.error = error;
      return false;
    }
    // The same scene is loaded again and again from content that does not change meanwhile.
    engine().resources().KeepLookups();
    session_->engine().trace().AddSink("scene_load", [this](const nlohmann::json&) { has_left_ = true; });
    session_->engine().trace().AddSink("inventory", [this](const nlohmann::json& line) {
      seen_items_.insert(line["items"].begin(), line["items"].end());
    });
    saved_ = session_->save().All();
    return true;
  }


  Engine& engine() { return session_->engine(); }

  void Frames(int count) {
    for (int n = 0; n < count && result_.error.empty(); ++n)
      if (auto error = session_->Frame(kFrame); !error.empty() && !has_left_) result_.error = error;
  }

  // A fresh start: the save as it was, the same random numbers, the scene loaded anew.
  void Reload() {
    ++result_.replays;
    // Only what changed is written back: every save reaches the disk before it returns.
    for (const auto& [key, value] : saved_)
      if (session_->save().Load(key) != value) session_->save().Save(key, value);
    engine().random().Seed(settings_.seed);
    if (auto error = engine().scenes().LoadNow(settings_.scene); !error.empty()) result_.error = error;
    has_left_ = false;
    Frames(kStartFrames);
  }

  bool IsTimed() { return engine().HasTimedComponent() || engine().HasStageClockWait() || engine().HasGameClockWait(); }

  // The state, timers included: with the stage clock held between waits, they are exact.
  uint64_t Hash() {
    const uint64_t waits = HashStageClockWaits(engine());
    return HashSceneState(*engine().active_scene(), engine().registry(), true) ^ (waits * 0x9e3779b97f4a7c15ULL);
  }
  // The state without its timers: what a wait waits to see change.
  uint64_t EventHash() { return HashSceneState(*engine().active_scene(), engine().registry(), false); }

  GameObject* Target(SolverMove& move) {
    if (move.item > 0) {
      move.path.clear();
      const ItemListController* items = Inventory();
      const GameObject* row = items ? items->itemlist_parent.Get() : nullptr;
      if (!row) return nullptr;
      for (const auto& slot : row->children()) {
        const ItemView* view = slot->GetComponent<ItemView>();
        if (!slot->is_pending_destroy() && view && view->item_id == move.item) {
          move.path = PathOf(*slot);
          break;
        }
      }
      if (move.path.empty()) return nullptr;
    }
    GameObject* o = engine().FindPath(move.path);
    return o && o->IsActiveInHierarchy() ? o : nullptr;
  }

  // Frames of the stage clock that pass before anything timed can change the state, at least one.
  // A quarter frame is kept in hand for the rounding of counters summed frame by frame: a step
  // that falls a frame short is followed by another, one that went past would miss a moment.
  int FramesToNextWake() {
    const double seconds = engine().StageSecondsToChange(kWaitLimitSeconds);
    return std::max(1, static_cast<int>(std::ceil(seconds / kFrame - 0.25)));
  }

  // Plays one move. Returns false when it cannot be played (its object is gone or covered) or is no
  // move (is_lost_ then says the session no longer stands where it did).
  bool Apply(SolverMove& move) {
    ++result_.moves_played;
    is_lost_ = false;
    seen_items_.clear();
    if (move.kind == SolverMove::Kind::kWait) {
      const uint64_t before = EventHash();
      const int limit = static_cast<int>(kWaitLimitSeconds / kFrame);
      int waited = 0;
      bool has_changed = false;
      engine().SetStageClockHeld(false);
      while (IsTimed() && waited < limit && result_.error.empty()) {
        const int step = std::min(FramesToNextWake(), limit - waited);
        Frames(step);
        waited += step;
        if (has_left_ || EventHash() != before) {
          has_changed = true;
          break;
        }
      }
      engine().SetStageClockHeld(true);
      Frames(kSettleFrames);
      move.frames = waited;
      // Nothing but timers changed in the longest wait: what they lead to does not show in the
      // state (a blink that switches what is already so), and waiting on gives nothing. The session
      // has moved on all the same.
      if (!has_changed && waited >= limit) {
        is_lost_ = true;
        return false;
      }
      return true;
    }
    GameObject* o = Target(move);
    if (!o) return false;
    const Vec2 point = o->WorldRect().Centre();
    const int taps = move.kind == SolverMove::Kind::kDoubleTap ? 2 : 1;
    // A covered object is no move, and nothing is pressed then. Where a slot's double-tap clock
    // must run out first, that is seen before the wait; otherwise the first press itself sees it.
    const ItemView* slot = o->GetComponent<ItemView>();
    const bool waits = slot && slot->press_time >= 0;
    if (waits ? engine().HitTest(point) != o : !engine().PointerDownOn(*o, point)) return false;
    move.frames = 0;
    if (waits)
      while (slot->press_time >= 0 && move.frames < kSlotClockFrames && result_.error.empty()) {
        Frames(1);
        ++move.frames;
      }
    for (int t = 0; t < taps; ++t) {
      if (t > 0 || waits) engine().PointerDown(point);
      Frames(1);
      engine().PointerUp(point);
      Frames(1);
    }
    Frames(kSettleFrames);
    return true;
  }

  // A move to try in a state: `move` made with `hold` in hand (an item, or 0 for nothing), or with
  // whatever is in hand (-1) but the keys of the object's drop targets (`keys`, into key_sets_).
  struct Try {
    SolverMove move;
    int hold = -1;
    int keys = 0;
  };

  // What the search knows of an edge besides the move: the drop targets' keys of the object
  // tapped, the item in hand after the move, and whether an item left the inventory meanwhile.
  struct EdgeInfo {
    int to = 0;  // as in the edge, kept here too for the walks, which read little else
    int keys = 0;
    int held_after = 0;
    bool has_used_item = false;
  };

  int KeySet(std::vector<int> keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    auto [it, is_new] = key_set_ids_.try_emplace(keys, static_cast<int>(key_sets_.size()));
    if (is_new) key_sets_.push_back(keys);
    return it->second;
  }
  bool IsKey(int keys, int item) const {
    const std::vector<int>& set = key_sets_[keys];
    return std::binary_search(set.begin(), set.end(), item);
  }

  // Every move the player has in the current state, in the scene's tree order, the wait last; and
  // in `holdable` the items whose slot takes a tap. A tap on an object is tried with whatever is in
  // hand, and once more with each item possessed that one of its drop targets takes; a drop target
  // that takes an empty hand (key 0) makes every item and the empty hand a move of its own.
  std::vector<Try> Moves(std::vector<int>& holdable) {
    // What takes taps, in the order Engine::HitTest walks it (the last one under a point is on
    // top), gathered once rather than walked again for every object.
    std::vector<std::pair<const GameObject*, Rect>>& takers = takers_;
    takers.clear();
    auto gather = [&](auto& self, const GameObject& o) -> void {
      if (!o.is_active_self() || o.is_pending_destroy()) return;
      if (TakesPointer(o)) takers.emplace_back(&o, o.WorldRect());
      for (const auto& child : o.children()) self(self, *child);
    };
    for (GameObject* root : engine().RootsInDrawOrder()) gather(gather, *root);
    auto is_on_top = [&](size_t index) {
      const Vec2 centre = takers[index].second.Centre();
      for (size_t above = index + 1; above < takers.size(); ++above)
        if (takers[above].second.Contains(centre)) return false;
      return takers[index].second.Contains(centre);
    };
    std::vector<int> items;
    if (auto* list = Inventory()) items = list->PossessedItems();
    items.erase(std::unique(items.begin(), items.end()), items.end());
    std::vector<Try> moves;
    holdable.clear();
    // The takers come in tree order: the moves follow it.
    for (size_t index = 0; index < takers.size(); ++index) {
      const GameObject& o = *takers[index].first;
      if (IsPlayerSetting(o) || !is_on_top(index)) continue;
      const std::string& path = PathOf(o);
      if (leaving_.count(path)) continue;
      if (const ItemView* slot = o.GetComponent<ItemView>()) {
        // One item, however many slots hold it. Its single tap is the hand's, not a move here.
        if (std::count(holdable.begin(), holdable.end(), slot->item_id)) continue;
        holdable.push_back(slot->item_id);
        moves.push_back({{SolverMove::Kind::kDoubleTap, path, slot->item_id}, -1, 0});
      } else {
        std::vector<int> keys;
        for (const auto& c : o.components())
          if (const auto* drop = ComponentAs<const ItemDropView>(*c)) keys.push_back(drop->key_item_id);
        const int key_set = KeySet(keys);
        const bool is_any_item_a_key = IsKey(key_set, 0);
        moves.push_back({{SolverMove::Kind::kTap, path}, is_any_item_a_key ? 0 : -1, key_set});
        for (int item : items)
          if (is_any_item_a_key || IsKey(key_set, item)) moves.push_back({{SolverMove::Kind::kTap, path}, item, key_set});
      }
    }
    std::sort(holdable.begin(), holdable.end());
    if (IsTimed()) moves.push_back({{SolverMove::Kind::kWait, ""}, -1, 0});
    return moves;
  }

  // UniquePath, kept while the tree's shape stays (which is all that a path depends on).
  const std::string& PathOf(const GameObject& o) {
    if (paths_shape_ != engine().shape_generation()) {
      paths_shape_ = engine().shape_generation();
      paths_.clear();
    }
    auto [it, is_new] = paths_.try_emplace(&o);
    if (is_new) it->second = UniquePath(o);
    return it->second;
  }

  // ---- the hand ----
  int Held() {
    const StageController* stage = Controller();
    return stage ? stage->use_item : 0;
  }

  // The state with the hand left out: what the search tells states apart by.
  uint64_t StateHash() {
    StageController* stage = Controller();
    if (!stage || stage->use_item == 0) return Hash();
    const int held = std::exchange(stage->use_item, 0);
    const uint64_t hash = Hash();
    stage->use_item = held;
    return hash;
  }

  // Takes `item` into the hand, or puts down what is held for 0, by a tap on a slot. False when no
  // slot takes the tap, or (with the error set) when the tap changed more than the hand: the state
  // with the hand left out must still be `state` (-1: not checked, on a road checked at its end).
  bool Hold(int item, int state) {
    const int held = Held();
    if (held == item) return true;
    SolverMove tap{SolverMove::Kind::kTap, "", item != 0 ? item : held};
    if (!Apply(tap) || !result_.error.empty()) return false;
    if (Held() != item || (state >= 0 && StateHash() != result_.states[state].hash))
      result_.error = "a tap on the slot of item " + std::to_string(tap.item) + " changed more than the item in hand";
    return result_.error.empty();
  }

  // Plays a move with the hand it asks for, from `state` where known (see Hold). is_hand_missing_
  // says that no slot took the tap that would have set the hand.
  bool Play(SolverMove& move, int hold, int keys, int state) {
    is_lost_ = false;
    is_hand_missing_ = false;
    const int held = Held();
    const int want = hold >= 0 ? hold : move.kind == SolverMove::Kind::kTap && held != 0 && IsKey(keys, held) ? 0 : held;
    if (!Hold(want, state)) {
      is_hand_missing_ = result_.error.empty();
      return false;
    }
    played_with_ = want;
    const ItemListController* list = Inventory();
    inventory_size_ = list ? list->get_items.size() : 0;
    has_used_item_ = false;
    return Apply(move);
  }

  // The item in hand after a move made with whatever was in hand, as the search works it out for
  // every hand: the same item, put down when an item left the inventory (a drop target's or a
  // possession trigger's work), and for a double tap on a slot what the two taps leave.
  static int HeldAfter(const SolverMove& move, int held, bool has_used_item) {
    if (has_used_item) return 0;
    if (move.kind == SolverMove::Kind::kDoubleTap) return held == move.item ? held : 0;
    return held;
  }

  // ---- states ----
  // The stage's controller and inventory, found once per load: the hand is read after every move.
  StageController* Controller() {
    if (!stage_) stage_ = Handle<StageController>(engine().FindComponent<StageController>());
    return stage_.Get();
  }
  ItemListController* Inventory() {
    if (!inventory_) inventory_ = Handle<ItemListController>(engine().FindComponent<ItemListController>());
    return inventory_.Get();
  }
  // A fresh load, after which the stage's components are new.
  void FreshLoad() {
    stage_ = {};
    inventory_ = {};
    Reload();
  }

  void Describe(SolverState& state) {
    StageController* stage = Controller();
    if (!stage) return;
    if (!stage->clear_objs.empty() && stage->clear_objs[0] && stage->clear_objs[0]->is_active_self()) {
      state.kind = StateKind::kClear;
    } else if (stage->gameover) {
      state.kind = StateKind::kGameOver;
      state.gameover_num = 0;
      const Text* shown = stage->gameover_objs.size() > 1 && stage->gameover_objs[1]
                              ? stage->gameover_objs[1]->GetComponent<Text>() : nullptr;
      for (size_t n = 0; shown && n < stage->gameover_texts.size(); ++n)
        if (shown->text == stage->TranslateText(stage->gameover_texts[n])) state.gameover_num = static_cast<int>(n + 1);
    }
    state.held = stage->use_item;
    if (auto* items = Inventory()) state.items = items->PossessedItems();
    // The room's objects: every root but the one that holds the stage's controller (the stage UI).
    GameObject* ui = &stage->game_object();
    while (ui->parent()) ui = ui->parent();
    // Their paths, in the walk's order, change only with the tree's shape: worked out again then.
    if (room_shape_ != engine().shape_generation()) {
      room_shape_ = engine().shape_generation();
      room_paths_.clear();
      room_ids_.clear();
      // Each object's path is its parent's and its own part (UniquePath, built top-down).
      std::string path;
      auto walk = [&](auto& self, GameObject& o) -> void {
        if (o.is_pending_destroy()) return;
        const size_t parent_end = path.size();
        if (o.parent()) path += '/';
        path += PathPart(o);
        room_paths_.push_back(path);
        for (auto& child : o.children()) self(self, *child);
        path.resize(parent_end);
      };
      for (const auto& root : engine().active_scene()->roots())
        if (root.get() != ui) walk(walk, *root);
      room_ids_.assign(room_paths_.size(), -1);
    }
    // An object's id is given when it is first seen on, as the paths come.
    size_t k = 0;
    auto walk = [&](auto& self, GameObject& o) -> void {
      if (o.is_pending_destroy()) return;
      const size_t at = k++;
      if (o.is_active_self()) {
        if (room_ids_[at] < 0) room_ids_[at] = ObjectId(room_paths_[at]);
        state.on_objects.push_back(room_ids_[at]);
      }
      for (auto& child : o.children()) self(self, *child);
    };
    for (const auto& root : engine().active_scene()->roots())
      if (root.get() != ui) walk(walk, *root);
  }

  void KeepStageTexts() {
    if (auto* items = Inventory()) result_.item_texts = items->item_explains;
    if (StageController* stage = Controller()) {
      result_.gameover_texts = {stage->gameover_text};
      result_.gameover_texts.insert(result_.gameover_texts.end(), stage->gameover_texts.begin(), stage->gameover_texts.end());
    }
  }

  std::vector<int> PassingItems(const SolverState& from, const SolverState& to) const {
    std::vector<int> passing;
    for (int id : seen_items_)
      if (!std::binary_search(from.items.begin(), from.items.end(), id) && !std::binary_search(to.items.begin(), to.items.end(), id))
        passing.push_back(id);
    return passing;
  }

  int ObjectId(const std::string& path) {
    auto [it, is_new] = object_ids_.try_emplace(path, static_cast<int>(result_.object_paths.size()));
    if (is_new) result_.object_paths.push_back(path);
    return it->second;
  }

  // Plays a known edge again from its start; false if it could not be played or left the scene.
  // Where a road of them arrives is checked at its end: that is where it must stand.
  bool Replay(int e) {
    const SolverEdge& edge = result_.edges[e];
    SolverMove move = edge.move;
    return Play(move, edge.is_any_held ? -1 : edge.held, edge_info_[e].keys, -1) && result_.error.empty() && !has_left_;
  }

  // Loads the scene and replays the known road to `state`; false if the replay does not arrive
  // where the search first did (with the error set if it failed).
  bool Reach(int state) {
    FreshLoad();
    std::vector<int> road;
    for (int s = state; via_[s] >= 0; s = result_.edges[via_[s]].from) road.push_back(via_[s]);
    for (auto it = road.rbegin(); it != road.rend(); ++it)
      if (!result_.error.empty() || !Replay(*it)) return false;
    return result_.error.empty() && StateHash() == result_.states[state].hash;
  }

  // Explores from wherever the session stands: the next untried move of the current state, and
  // only when that state has none left a fresh load and the road to the oldest state that has.
  // Loading the scene is what costs (nearly all of a replay), so most moves are tried in place.
  void Explore() {
    // An item leaves the inventory only by a drop target's or a possession trigger's work.
    session_->engine().trace().AddSink("inventory", [this](const nlohmann::json& line) {
      const size_t size = line["items"].size();
      if (size < inventory_size_) has_used_item_ = true;
      inventory_size_ = size;
    });
    KeySet({});  // key set 0: none
    FreshLoad();
    if (!result_.error.empty()) return;
    SolverState start;
    start.hash = StateHash();
    Describe(start);
    KeepStageTexts();
    result_.states.push_back(start);
    index_[start.hash] = 0;
    untried_.emplace_back();
    holdable_.emplace_back();
    via_.push_back(-1);
    is_playing_.push_back(start.kind == StateKind::kPlaying);
    untried_[0] = Untried(0);
    // States that may still have untried moves, by the length of their road when found: a fresh
    // load goes to one with the shortest, whose road costs least to replay.
    std::vector<std::vector<int>> open{{0}};
    size_t shallowest = 0;
    int at = 0;               // the state the session stands in, -1 when unknown
    while (result_.error.empty()) {
      if (at >= 0 && untried_[at].empty()) at = WalkToUntried(at);
      if (at < 0 || untried_[at].empty()) {
        while (shallowest < open.size() && (open[shallowest].empty() || untried_[open[shallowest].back()].empty())) {
          if (open[shallowest].empty()) ++shallowest;
          else open[shallowest].pop_back();
        }
        if (shallowest == open.size()) break;
        at = open[shallowest].back();
        // The roads that replays follow need not be the shortest, only known: they are brought up
        // to date when the moves found have grown by a quarter.
        if (result_.edges.size() >= shortened_at_ + shortened_at_ / 4 + 16) ShortenRoads();
        if (!Reach(at)) {
          if (!result_.error.empty()) return;
          // The shortest road arrives elsewhere: something timed was found on a slower road. Its
          // untried moves go; the states around it are explored from their own roads.
          Unexpanded(at);
          at = -1;
          continue;
        }
      }
      Try next = std::move(untried_[at].back());
      untried_[at].pop_back();
      if (untried_[at].empty()) std::vector<Try>().swap(untried_[at]);
      SolverMove& move = next.move;
      const int from = at;
      if (!Play(move, next.hold, next.keys, from) || !result_.error.empty()) {
        if (is_lost_) at = -1;
        // An item to be held for a tap, with no slot to take it from: the tap is not known.
        if (is_hand_missing_) Unexpanded(from);
        continue;
      }
      if (has_left_) {
        // A scene change leaves the stage. Such a control (back, retry) is one for the whole
        // stage: it is not tried again, which would cost a fresh load in every state.
        leaving_.insert(move.path);
        at = -1;
        continue;
      }
      const int held_after = Held();
      if (next.hold < 0 && held_after != HeldAfter(move, played_with_, has_used_item_)) {
        result_.error = "item " + std::to_string(held_after) + " is in hand after \"" + MoveText(move) +
                        "\" made with item " + std::to_string(played_with_) + ": the hand changed where no slot, drop target or used item changed it";
        return;
      }
      const uint64_t hash = StateHash();
      if (hash == result_.states[from].hash) continue;  // nothing changed but the hand
      auto [it, is_new] = index_.try_emplace(hash, static_cast<int>(result_.states.size()));
      const int to = it->second;
      if (is_new) {
        if (result_.states.size() >= settings_.state_limit) {
          result_.is_finished = false;
          return;
        }
        SolverState state;
        state.hash = hash;
        state.parent = from;
        state.move = move;
        state.depth = result_.states[from].depth + 1;
        Describe(state);
        result_.states.push_back(std::move(state));
        untried_.emplace_back();
        holdable_.emplace_back();
        via_.push_back(static_cast<int>(result_.edges.size()));
        is_playing_.push_back(result_.states[to].kind == StateKind::kPlaying);
        if (result_.states[to].kind == StateKind::kPlaying) {
          untried_[to] = Untried(to);
          const size_t depth = static_cast<size_t>(result_.states[to].depth);
          if (open.size() <= depth) open.resize(depth + 1);
          open[depth].push_back(to);
          shallowest = std::min(shallowest, depth);
        }
      }
      if (out_.size() <= static_cast<size_t>(from)) out_.resize(from + 1);
      out_[from].push_back(static_cast<int>(result_.edges.size()));
      result_.edges.push_back({from, to, move, next.hold > 0 ? next.hold : 0, next.hold < 0,
                               PassingItems(result_.states[from], result_.states[to])});
      edge_info_.push_back({to, next.keys, held_after, has_used_item_});
      at = result_.states[to].kind == StateKind::kPlaying ? to : -1;
    }
    out_.resize(result_.states.size());
  }

  // The moves of the state the session stands in, to be taken from the back in the order Moves gives.
  std::vector<Try> Untried(int state) {
    std::vector<Try> moves = Moves(holdable_[state]);
    std::reverse(moves.begin(), moves.end());
    return moves;
  }

  // A state whose moves are not known: counted, and taken as able to clear, so that no soft-lock is
  // claimed on a guess.
  void Unexpanded(int state) {
    if (result_.states[state].is_unexpanded) return;
    ++result_.unreplayable;
    result_.states[state].is_unexpanded = true;
    untried_[state].clear();
  }

  // From a state with nothing left to try, plays the known moves to the nearest state that has
  // something left, in place (a move costs a few frames, a fresh load far more). Returns where
  // the session stands, or -1 when a move did not arrive where it did before (something timed
  // went another way) or no such state is near.
  int WalkToUntried(int at) {
    const size_t n = result_.states.size();
    if (out_.size() < n) out_.resize(n);
    // Marked by the walk's number rather than cleared: a walk mostly looks at a few states of many.
    if (walk_seen_.size() < n) {
      walk_seen_.resize(n, 0);
      walk_via_.resize(n, -1);
    }
    if (is_dead_end_.size() < n) is_dead_end_.resize(n, false);
    if (is_dead_end_[at]) return -1;
    const int walk = ++walks_;
    std::vector<int>& via = walk_via_;  // the edge that first reached each state seen
    walk_seen_[at] = walk;
    // Breadth first, level by level, no farther than the longest walk.
    std::vector<int> seen{at};
    size_t level = 0;
    int found = -1;
    for (int depth = 0; depth < kLongestWalk && found < 0 && level < seen.size(); ++depth) {
      const size_t end = seen.size();
      for (; level < end && found < 0; ++level)
        for (int e : out_[seen[level]]) {
          const int to = edge_info_[e].to;
          if (walk_seen_[to] == walk || !is_playing_[to] || is_dead_end_[to]) continue;
          walk_seen_[to] = walk;
          via[to] = e;
          if (!untried_[to].empty()) {
            found = to;
            break;
          }
          seen.push_back(to);
        }
    }
    if (found < 0) {
      // Nothing left to try anywhere ahead: nothing is ever added ahead of these states either,
      // since moves are only found in states that have untried ones.
      if (level == seen.size())
        for (int s : seen) is_dead_end_[s] = true;
      return -1;
    }
    std::vector<int> path;
    for (int s = found; s != at; s = result_.edges[via[s]].from) path.push_back(via[s]);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
      if (!Replay(*it)) return -1;
    return StateHash() == result_.states[found].hash ? found : -1;
  }

  // Gives every state its shortest known road over the moves found so far (each made with the hand
  // it needs): the roads that fresh loads replay.
  void ShortenRoads() {
    shortened_at_ = result_.edges.size();
    const int n = static_cast<int>(result_.states.size());
    std::vector<std::vector<int>> out(n);
    for (size_t e = 0; e < result_.edges.size(); ++e) out[result_.edges[e].from].push_back(static_cast<int>(e));
    std::vector<bool> seen(n, false);
    seen[0] = true;
    std::deque<int> queue{0};
    while (!queue.empty()) {
      const int s = queue.front();
      queue.pop_front();
      for (int e : out[s]) {
        const int to = result_.edges[e].to;
        if (seen[to]) continue;
        seen[to] = true;
        via_[to] = e;
        result_.states[to].depth = result_.states[s].depth + 1;
        queue.push_back(to);
      }
    }
  }

  // Replays the road to every state the report shows from a fresh load, and keeps the moves as
  // played (the slot an item sat in, the frames waited), which are what its script must do.
  void ConfirmRoads() {
    std::set<int> shown(result_.softlocks.begin(), result_.softlocks.end());
    if (result_.shortest_clear >= 0) shown.insert(result_.shortest_clear);
    for (int s : result_.gameovers)
      if (s >= 0) shown.insert(s);
    for (int state : shown) {
      std::vector<int> chain;
      for (int node = result_.road_node[state]; result_.node_parent[node] >= 0; node = result_.node_parent[node])
        chain.push_back(node);
      FreshLoad();
      bool is_same = result_.error.empty();
      std::vector<SolverMove> played;
      for (auto it = chain.rbegin(); it != chain.rend() && is_same; ++it) {
        SolverMove move = NodeMove(*it);
        is_same = Apply(move) && result_.error.empty() && Arrived(*it);
        played.push_back(move);
      }
      if (!result_.error.empty()) return;
      if (is_same) result_.played_roads[state] = std::move(played);
      else ++result_.unconfirmed;
    }
  }

  // The move that reached a node on its road.
  SolverMove NodeMove(int node) const {
    const int e = result_.node_edge[node];
    if (e >= 0) return result_.edges[e].move;
    return {SolverMove::Kind::kTap, "", -1 - e};
  }

  // Whether the session stands in `node`. A clear or a game over is an ending: the road arrives
  // when it shows that ending, whatever its panel's animation has reached meanwhile.
  bool Arrived(int node) {
    const SolverState& known = result_.states[node_state_[node]];
    if (known.kind == StateKind::kPlaying) return StateHash() == known.hash && Held() == node_held_[node];
    SolverState here;
    Describe(here);
    return here.kind == known.kind && here.gameover_num == known.gameover_num;
  }

  // ---- what the states mean ----
  // The whole space has a node for each state and each thing in hand there: nothing, or one of the
  // items possessed. Its moves are those the player has:
  //  - a tap on a slot that takes it: another item into the hand, or the held one put down;
  //  - a move found with a given item in hand: from that node only;
  //  - a move found with whatever is in hand: from every node of its state whose item no drop
  //    target of the object takes, to its end with the same item in hand (put down if an item left
  //    the inventory; a double tap on a slot leaves its item in hand only if it was).
  // So the nodes and moves are those the player can reach and make: the depths, roads and verdicts
  // below are those of the whole space, where a state with an item in hand is a state of its own.
  int NodeOf(int state, int held) const {
    for (int node = node_offset_[state]; node < node_offset_[state + 1]; ++node)
      if (node_held_[node] == held) return node;
    return -1;
  }

  template <class F>
  void ForEachNext(int node, F&& visit) {
    const int s = node_state_[node];
    const int held = node_held_[node];
    if (result_.states[s].kind != StateKind::kPlaying) return;
    for (int item : holdable_[s]) visit(NodeOf(s, item == held ? 0 : item), -1 - item);
    for (int e : out_[s]) {
      const SolverEdge& edge = result_.edges[e];
      const EdgeInfo& info = edge_info_[e];
      int held_after;
      if (!edge.is_any_held) {
        if (edge.held != held) continue;
        held_after = info.held_after;
      } else {
        if (held != 0 && IsKey(info.keys, held)) continue;
        held_after = HeldAfter(edge.move, held, info.has_used_item);
      }
      const int next = NodeOf(edge.to, held_after);
      if (next < 0) {
        // The item in hand is not possessed there: the hand was not what the search worked out.
        result_.error = "\"" + MoveText(edge.move) + "\" would leave item " + std::to_string(held_after) +
                        " in hand without possessing it";
        continue;
      }
      visit(next, e);
    }
  }

  void Analyse() {
    const int n = static_cast<int>(result_.states.size());
    node_offset_.assign(n + 1, 0);
    node_state_.clear();
    node_held_.clear();
    for (int s = 0; s < n; ++s) {
      node_offset_[s] = static_cast<int>(node_state_.size());
      std::vector<int> hands{0};
      for (int item : result_.states[s].items)
        if (hands.back() != item) hands.push_back(item);
      for (int held : hands) {
        node_state_.push_back(s);
        node_held_.push_back(held);
      }
    }
    node_offset_[n] = static_cast<int>(node_state_.size());
    const int nodes = node_offset_[n];

    // Shortest roads from the start, nothing in hand.
    std::vector<int> depth(nodes, -1);
    result_.node_parent.assign(nodes, -1);
    result_.node_edge.assign(nodes, 0);
    std::vector<int> order{NodeOf(0, result_.states[0].held)};
    depth[order[0]] = 0;
    for (size_t k = 0; k < order.size(); ++k) {
      const int node = order[k];
      ForEachNext(node, [&](int next, int via) {
        if (depth[next] >= 0) return;
        depth[next] = depth[node] + 1;
        result_.node_parent[next] = node;
        result_.node_edge[next] = via;
        order.push_back(next);
      });
    }
    if (!result_.error.empty()) return;
    result_.nodes_reached = static_cast<long>(order.size());

    // Each state's road: to its nearest node.
    result_.road_node.assign(n, -1);
    for (int node : order) {
      int& best = result_.road_node[node_state_[node]];
      if (best < 0) best = node;
    }
    for (int s = 0; s < n; ++s) {
      SolverState& state = result_.states[s];
      const int node = result_.road_node[s];
      if (node < 0) {
        // Found by the search, yet not by the moves the whole space has: the hand went otherwise.
        result_.error = "state " + std::to_string(s) + " is not reached in the whole space";
        return;
      }
      state.depth = depth[node];
      state.held = node_held_[node];
      // The state and move before it, slot taps aside.
      int last = node;
      while (result_.node_parent[last] >= 0 && result_.node_edge[last] < 0) last = result_.node_parent[last];
      state.parent = result_.node_parent[last] >= 0 ? node_state_[result_.node_parent[last]] : -1;
      if (state.parent >= 0) state.move = result_.edges[result_.node_edge[last]].move;
    }

    // The moves into each node reached, for what can follow from where.
    std::vector<int> into_offset(nodes + 1, 0), into;
    for (int node : order) ForEachNext(node, [&](int next, int) { ++into_offset[next + 1]; });
    for (int k = 0; k < nodes; ++k) into_offset[k + 1] += into_offset[k];
    into.resize(into_offset[nodes]);
    {
      std::vector<int> fill(into_offset.begin(), into_offset.end() - 1);
      for (int node : order) ForEachNext(node, [&](int next, int) { into[fill[next]++] = node; });
    }
    std::deque<int> queue;
    // Marks every node from which one already marked (and queued) can be reached.
    auto spread_back = [&](std::vector<bool>& marked) {
      while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (int k = into_offset[node]; k < into_offset[node + 1]; ++k)
          if (!marked[into[k]]) {
            marked[into[k]] = true;
            queue.push_back(into[k]);
          }
      }
    };
    std::vector<bool> can_clear(nodes, false);
    for (int node : order) {
      const SolverState& state = result_.states[node_state_[node]];
      // What follows an unexpanded state is unknown: it counts as able to clear.
      if (state.kind == StateKind::kClear || state.is_unexpanded) {
        can_clear[node] = true;
        queue.push_back(node);
      }
    }
    spread_back(can_clear);
    // A node from which a game over can still come is not stuck: the player meets an ending (and
    // its retry). A soft-lock is a node that the player can only leave.
    std::vector<bool> is_doomed(nodes, false);
    for (int node : order)
      if (result_.states[node_state_[node]].kind == StateKind::kGameOver) {
        is_doomed[node] = true;
        queue.push_back(node);
      }
    spread_back(is_doomed);

    for (int s = 0; s < n; ++s) {
      const SolverState& state = result_.states[s];
      if (state.kind == StateKind::kClear) {
        if (result_.shortest_clear < 0 || state.depth < result_.states[result_.shortest_clear].depth) result_.shortest_clear = s;
      } else if (state.kind == StateKind::kGameOver) {
        const size_t num = static_cast<size_t>(state.gameover_num);
        if (result_.gameovers.size() <= num) result_.gameovers.resize(num + 1, -1);
        int& nearest = result_.gameovers[num];
        if (nearest < 0 || state.depth < result_.states[nearest].depth) nearest = s;
      }
    }
    for (int node : order) {
      const int s = node_state_[node];
      if (result_.states[s].kind != StateKind::kPlaying || can_clear[node] || is_doomed[node]) continue;
      ++result_.softlock_states;
      // The way in: entered from a node that could still clear (its first road is the shortest).
      const int parent = result_.node_parent[node];
      if (parent >= 0 && !can_clear[parent]) continue;
      if (result_.road_node[s] == node) {
        result_.softlocks.push_back(s);
        continue;
      }
      // The state with another item in hand than on its shortest road: reported as a state of its own.
      SolverState locked = result_.states[s];
      locked.held = node_held_[node];
      locked.depth = depth[node];
      result_.softlocks.push_back(static_cast<int>(result_.states.size()));
      result_.states.push_back(std::move(locked));
      result_.road_node.push_back(node);
    }
  }

  const SolverSettings& settings_;
  SolveResult result_;
  std::unique_ptr<GameSession> session_;
  std::vector<std::pair<std::string, SaveValue>> saved_;
  std::unordered_map<uint64_t, int> index_;
  std::unordered_map<std::string, int> object_ids_;
  // Describe's paths of the room's objects in its walk's order, for the tree's shape they were
  // worked out for, and the ids given to them so far (-1: none yet).
  uint64_t room_shape_ = 0;
  uint64_t paths_shape_ = 0;
  std::unordered_map<const GameObject*, std::string> paths_;  // PathOf's, for that shape
  std::vector<std::pair<const GameObject*, Rect>> takers_;    // Moves's, kept for its room
  std::vector<std::string> room_paths_;
  std::vector<int> room_ids_;
  std::vector<std::vector<Try>> untried_;  // per state, the moves not tried yet, the next one last
  std::vector<std::vector<int>> holdable_; // per state, the items whose slot takes a tap
  std::vector<std::vector<int>> out_;      // per state, its edges (indices into result_.edges)
  std::vector<EdgeInfo> edge_info_;        // per edge
  std::vector<int> via_;                   // per state, the edge its known road ends with (-1: the start)
  std::vector<int> walk_seen_, walk_via_;  // WalkToUntried's marks, by walk number
  std::vector<char> is_playing_;           // per state: neither a clear nor a game over
  std::vector<bool> is_dead_end_;          // per state: no state ahead has untried moves
  int walks_ = 0;
  std::vector<std::vector<int>> key_sets_;
  std::map<std::vector<int>, int> key_set_ids_;
  std::vector<int> node_offset_, node_state_, node_held_;  // the whole space (Analyse)
  std::set<std::string> leaving_;  // objects whose tap changed the scene
  std::set<int> seen_items_;       // items the inventory showed during the last move
  Handle<StageController> stage_;
  Handle<ItemListController> inventory_;
  bool has_left_ = false;
  bool is_lost_ = false;
  bool is_hand_missing_ = false;
  bool has_used_item_ = false;   // an item left the inventory during the move being made
  size_t inventory_size_ = 0;
  int played_with_ = 0;          // the item in hand when the last move was made
  size_t shortened_at_ = 0;  // the number of moves known when the roads were last made shortest
};

}  // namespace

std::vector<SolverMove> SolveResult::RoadTo(int state) const {
  if (auto it = played_roads.find(state); it != played_roads.end()) return it->second;
  std::vector<SolverMove> road;
  if (static_cast<size_t>(state) < road_node.size()) {
    for (int node = road_node[state]; node_parent[node] >= 0; node = node_parent[node]) {
      const int e = node_edge[node];
      road.push_back(e >= 0 ? edges[e].move : SolverMove{SolverMove::Kind::kTap, "", -1 - e});
    }
  } else {
    for (int s = state; s > 0; s = states[s].parent) road.push_back(states[s].move);
  }
  std::reverse(road.begin(), road.end());
  return road;
}

SolveResult SolveStage(const SolverSettings& settings) { return Search(settings).Run(); }

namespace {

std::vector<nlohmann::json> MoveScriptSteps(const SolverMove& move) {
  // A script's tap is a press, a frame, a release and a frame, as the solver's.
  std::vector<nlohmann::json> steps;
  switch (move.kind) {
    case SolverMove::Kind::kTap:
      if (move.frames > 0) steps.push_back({{"frames", move.frames}});
      steps.push_back({{"tap", move.path}});
      steps.push_back({{"frames", kSettleFrames}});
      break;
    case SolverMove::Kind::kDoubleTap:
      if (move.frames > 0) steps.push_back({{"frames", move.frames}});
      steps.push_back({{"tap", move.path}});
      steps.push_back({{"tap", move.path}});
      steps.push_back({{"frames", kSettleFrames}});
      break;
    case SolverMove::Kind::kWait:
      // The only time the stage clock runs (the script holds it, as the solver did).
      steps.push_back({{"wait", move.frames * kFrame}});
      steps.push_back({{"frames", kSettleFrames}});
      break;
  }
  return steps;
}

}  // namespace

nlohmann::json RoadScript(const SolverSettings& settings, const std::vector<SolverMove>& road, const std::string& about) {
  nlohmann::json script = ScriptSetup(settings);
  script["about"] = about;
  nlohmann::json steps = nlohmann::json::array();
  steps.push_back({{"frames", kStartFrames}});
  for (const SolverMove& move : road)
    for (auto& step : MoveScriptSteps(move)) steps.push_back(std::move(step));
  script["steps"] = std::move(steps);
  return script;
}

std::string MoveText(const SolverMove& move) {
  switch (move.kind) {
    case SolverMove::Kind::kTap: return move.path;
    case SolverMove::Kind::kDoubleTap: return "double-tap " + move.path;
    case SolverMove::Kind::kWait: {
      char text[32];
      std::snprintf(text, sizeof text, "wait %.1f s", move.frames * kFrame);
      return text;
    }
  }
  return "";
}

}  // namespace pb
