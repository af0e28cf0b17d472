#include "app/stage_solver.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <set>
#include <unordered_map>

#include "app/frame_step.h"
#include "platform/engine/button.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_state.h"
#include "platform/engine/text.h"
#include "stage/stage_controller.h"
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
      ConfirmRoads();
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
      const ItemListController* items = engine().FindComponent<ItemListController>();
      const GameObject* row = items ? items->itemlist_parent.Get() : nullptr;
      if (!row) return nullptr;
      for (const auto& slot : row->children()) {
        const ItemView* view = slot->GetComponent<ItemView>();
        if (!slot->is_pending_destroy() && view && view->item_id == move.item) {
          move.path = UniquePath(*slot);
          break;
        }
      }
      if (move.path.empty()) return nullptr;
    }
    GameObject* o = engine().FindPath(move.path);
    if (!o || !o->IsActiveInHierarchy() || engine().HitTest(o->WorldRect().Centre()) != o) return nullptr;
    return o;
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
    move.frames = 0;
    if (const ItemView* slot = o->GetComponent<ItemView>())
      while (slot->press_time >= 0 && move.frames < kSlotClockFrames && result_.error.empty()) {
        Frames(1);
        ++move.frames;
      }
    for (int t = 0; t < taps; ++t) {
      engine().PointerDown(point);
      Frames(1);
      engine().PointerUp(point);
      Frames(1);
    }
    Frames(kSettleFrames);
    return true;
  }

  // Every move the player has in the current state, in the scene's tree order, the wait last.
  std::vector<SolverMove> Moves() {
    // What takes taps, in the order Engine::HitTest walks it (the last one under a point is on
    // top), gathered once rather than walked again for every object.
    std::vector<std::pair<const GameObject*, Rect>> takers;
    std::unordered_map<const GameObject*, size_t> taker_index;
    auto gather = [&](auto& self, const GameObject& o) -> void {
      if (!o.is_active_self() || o.is_pending_destroy()) return;
      if (TakesPointer(o)) {
        taker_index[&o] = takers.size();
        takers.emplace_back(&o, o.WorldRect());
      }
      for (const auto& child : o.children()) self(self, *child);
    };
    for (GameObject* root : engine().RootsInDrawOrder()) gather(gather, *root);
    auto is_on_top = [&](const GameObject& o) {
      const size_t index = taker_index.at(&o);
      const Vec2 centre = takers[index].second.Centre();
      for (size_t above = index + 1; above < takers.size(); ++above)
        if (takers[above].second.Contains(centre)) return false;
      return takers[index].second.Contains(centre);
    };
    std::vector<SolverMove> moves;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (!o.is_active_self() || o.is_pending_destroy()) return;
      if (TakesPointer(o) && !IsPlayerSetting(o) && is_on_top(o)) {
        std::string path = UniquePath(o);
        if (leaving_.count(path)) return;
        if (const ItemView* slot = o.GetComponent<ItemView>()) {
          // One move per item, however many slots hold it.
          for (const SolverMove& m : moves)
            if (m.item == slot->item_id) return;
          moves.push_back({SolverMove::Kind::kTap, path, slot->item_id});
          moves.push_back({SolverMove::Kind::kDoubleTap, path, slot->item_id});
        } else {
          moves.push_back({SolverMove::Kind::kTap, path});
        }
      }
      for (auto& child : o.children()) walk(*child);
    };
    for (GameObject* root : engine().RootsInDrawOrder()) walk(*root);
    if (IsTimed()) moves.push_back({SolverMove::Kind::kWait, ""});
    return moves;
  }

  // ---- states ----
  StageController* Controller() { return engine().FindComponent<StageController>(); }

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
    if (auto* items = engine().FindComponent<ItemListController>()) state.items = items->PossessedItems();
    // The room's objects: every root but the one that holds the stage's controller (the stage UI).
    GameObject* ui = &stage->game_object();
    while (ui->parent()) ui = ui->parent();
    // Each object's path is its parent's and its own part (UniquePath, built top-down).
    std::string path;
    auto walk = [&](auto& self, GameObject& o) -> void {
      if (o.is_pending_destroy()) return;
      const size_t parent_end = path.size();
      if (o.parent()) path += '/';
      path += PathPart(o);
      if (o.is_active_self()) state.on_objects.push_back(ObjectId(path));
      for (auto& child : o.children()) self(self, *child);
      path.resize(parent_end);
    };
    for (const auto& root : engine().active_scene()->roots())
      if (root.get() != ui) walk(walk, *root);
  }

  void KeepStageTexts() {
    if (auto* items = engine().FindComponent<ItemListController>()) result_.item_texts = items->item_explains;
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

  // Loads the scene and replays the road to `state`; false (with the error set) if the replay does
  // not arrive where the search first did.
  bool Reach(int state) {
    Reload();
    for (SolverMove move : result_.RoadTo(state)) {
      if (!result_.error.empty()) return false;
      if (!Apply(move)) return false;  // its object is not there yet or any more: timing again
    }
    return result_.error.empty() && Hash() == result_.states[state].hash;
  }

  // Explores from wherever the session stands: the next untried move of the current state, and
  // only when that state has none left a fresh load and the road to the oldest state that has.
  // Loading the scene is what costs (nearly all of a replay), so most moves are tried in place.
  void Explore() {
    Reload();
    if (!result_.error.empty()) return;
    SolverState start;
    start.hash = Hash();
    Describe(start);
    KeepStageTexts();
    result_.states.push_back(start);
    index_[start.hash] = 0;
    untried_.emplace_back();
    untried_[0] = Moves();
    std::deque<int> open{0};  // states that may still have untried moves, oldest first
    int at = 0;               // the state the session stands in, -1 when unknown
    while (result_.error.empty()) {
      if (at >= 0 && untried_[at].empty()) at = WalkToUntried(at);
      if (at < 0 || untried_[at].empty()) {
        while (!open.empty() && untried_[open.front()].empty()) open.pop_front();
        if (open.empty()) break;
        at = open.front();
        // The roads that replays follow need not be the shortest, only known: they are brought up
        // to date when the moves found have grown by a quarter, and once more at the end.
        if (result_.edges.size() >= shortened_at_ + shortened_at_ / 4 + 16) ShortenRoads();
        if (!Reach(at)) {
          if (!result_.error.empty()) return;
          // The shortest road arrives elsewhere: something timed was found on a slower road. Its
          // untried moves go; the states around it are explored from their own roads.
          ++result_.unreplayable;
          result_.states[at].is_unexpanded = true;
          untried_[at].clear();
          at = -1;
          continue;
        }
      }
      SolverMove move = untried_[at].front();
      untried_[at].erase(untried_[at].begin());
      const int from = at;
      const int held = result_.states[from].held;
      if (!Apply(move) || !result_.error.empty()) {
        if (is_lost_) at = -1;
        continue;
      }
      if (has_left_) {
        // A scene change leaves the stage. Such a control (back, retry) is one for the whole
        // stage: it is not tried again, which would cost a fresh load in every state.
        leaving_.insert(move.path);
        at = -1;
        continue;
      }
      const uint64_t hash = Hash();
      if (hash == result_.states[from].hash) continue;  // nothing changed
      auto [it, is_new] = index_.try_emplace(hash, static_cast<int>(result_.states.size()));
      const int to = it->second;
      if (is_new) {
        if (result_.states.size() >= settings_.state_limit) {
          result_.is_finished = false;
          return;
        }
        SolverState next;
        next.hash = hash;
        next.parent = from;
        next.move = move;
        next.depth = result_.states[from].depth + 1;
        Describe(next);
        result_.states.push_back(std::move(next));
        untried_.emplace_back();
        if (result_.states[to].kind == StateKind::kPlaying) {
          untried_[to] = Moves();
          open.push_back(to);
        }
      }
      if (out_.size() <= static_cast<size_t>(from)) out_.resize(from + 1);
      out_[from].push_back(static_cast<int>(result_.edges.size()));
      result_.edges.push_back({from, to, move, held, PassingItems(result_.states[from], result_.states[to])});
      at = result_.states[to].kind == StateKind::kPlaying ? to : -1;
    }
    ShortenRoads();
  }

  // From a state with nothing left to try, plays the known moves to the nearest state that has
  // something left, in place (a move costs a few frames, a fresh load far more). Returns where
  // the session stands, or -1 when a move did not arrive where it did before (something timed
  // went another way) or no such state is near.
  int WalkToUntried(int at) {
    const int n = static_cast<int>(result_.states.size());
    if (out_.size() < static_cast<size_t>(n)) out_.resize(n);
    std::vector<int> via(n, -1);  // the edge that first reached each state
    std::vector<bool> seen(n, false);
    seen[at] = true;
    std::deque<int> queue{at};
    int found = -1;
    while (!queue.empty() && found < 0) {
      const int s = queue.front();
      queue.pop_front();
      for (int e : out_[s]) {
        const int to = result_.edges[e].to;
        if (seen[to] || result_.states[to].kind != StateKind::kPlaying) continue;
        seen[to] = true;
        via[to] = e;
        if (!untried_[to].empty()) {
          found = to;
          break;
        }
        queue.push_back(to);
      }
    }
    if (found < 0) return -1;
    std::vector<int> path;
    for (int s = found; s != at; s = result_.edges[via[s]].from) path.push_back(via[s]);
    if (static_cast<int>(path.size()) > kLongestWalk) return -1;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      SolverMove move = result_.edges[*it].move;
      if (!Apply(move) || !result_.error.empty() || has_left_ || Hash() != result_.states[result_.edges[*it].to].hash)
        return -1;
    }
    return found;
  }

  // Gives every state its shortest known road (breadth-first over the moves found so far): the
  // roads that replays follow and that the report shows.
  void ShortenRoads() {
    shortened_at_ = result_.edges.size();
    const int n = static_cast<int>(result_.states.size());
    std::vector<std::vector<const SolverEdge*>> out(n);
    for (const auto& e : result_.edges) out[e.from].push_back(&e);
    std::vector<bool> seen(n, false);
    seen[0] = true;
    std::deque<int> queue{0};
    while (!queue.empty()) {
      const int s = queue.front();
      queue.pop_front();
      for (const SolverEdge* e : out[s]) {
        if (seen[e->to]) continue;
        seen[e->to] = true;
        SolverState& state = result_.states[e->to];
        state.parent = s;
        state.move = e->move;
        state.depth = result_.states[s].depth + 1;
        queue.push_back(e->to);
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
      for (int s = state; s > 0; s = result_.states[s].parent) chain.push_back(s);
      Reload();
      bool is_same = result_.error.empty();
      for (auto it = chain.rbegin(); it != chain.rend() && is_same; ++it) {
        SolverMove played = result_.states[*it].move;
        is_same = Apply(played) && result_.error.empty() && Arrived(*it);
        if (is_same) result_.states[*it].move = played;
      }
      if (!result_.error.empty()) return;
      if (!is_same) ++result_.unconfirmed;
    }
  }

  // Whether the session stands in `state`. A clear or a game over is an ending: the road arrives
  // when it shows that ending, whatever its panel's animation has reached meanwhile.
  bool Arrived(int state) {
    const SolverState& known = result_.states[state];
    if (known.kind == StateKind::kPlaying) return Hash() == known.hash;
    SolverState here;
    Describe(here);
    return here.kind == known.kind && here.gameover_num == known.gameover_num;
  }

  // ---- what the states mean ----
  void Analyse() {
    const int n = static_cast<int>(result_.states.size());
    std::vector<std::vector<int>> into(n);
    for (const auto& e : result_.edges) into[e.to].push_back(e.from);
    std::vector<bool> can_clear(n, false);
    std::deque<int> queue;
    // Marks every state from which one already marked (and queued) can be reached.
    auto spread_back = [&](std::vector<bool>& marked) {
      while (!queue.empty()) {
        const int s = queue.front();
        queue.pop_front();
        for (int from : into[s])
          if (!marked[from]) {
            marked[from] = true;
            queue.push_back(from);
          }
      }
    };
    for (int s = 0; s < n; ++s) {
      const SolverState& state = result_.states[s];
      if (state.is_unexpanded) {
        // What follows it is unknown: counted as able to clear, so that no soft-lock is claimed
        // on a guess.
        can_clear[s] = true;
        queue.push_back(s);
      }
      if (state.kind == StateKind::kClear) {
        can_clear[s] = true;
        queue.push_back(s);
        if (result_.shortest_clear < 0 || state.depth < result_.states[result_.shortest_clear].depth) result_.shortest_clear = s;
      } else if (state.kind == StateKind::kGameOver) {
        const size_t num = static_cast<size_t>(state.gameover_num);
        if (result_.gameovers.size() <= num) result_.gameovers.resize(num + 1, -1);
        int& nearest = result_.gameovers[num];
        if (nearest < 0 || state.depth < result_.states[nearest].depth) nearest = s;
      }
    }
    spread_back(can_clear);
    // A state from which a game over can still come is not stuck: the player meets an ending (and
    // its retry). A soft-lock is a state that the player can only leave.
    std::vector<bool> is_doomed(n, false);
    for (int s = 0; s < n; ++s)
      if (result_.states[s].kind == StateKind::kGameOver) {
        is_doomed[s] = true;
        queue.push_back(s);
      }
    spread_back(is_doomed);
    for (int s = 0; s < n; ++s) {
      if (result_.states[s].kind != StateKind::kPlaying || can_clear[s] || is_doomed[s]) continue;
      ++result_.softlock_states;
      // The way in: entered from a state that could still clear (its first road is the shortest).
      const int parent = result_.states[s].parent;
      if (parent < 0 || can_clear[parent]) result_.softlocks.push_back(s);
    }
  }

  const SolverSettings& settings_;
  SolveResult result_;
  std::unique_ptr<GameSession> session_;
  std::vector<std::pair<std::string, SaveValue>> saved_;
  std::unordered_map<uint64_t, int> index_;
  std::unordered_map<std::string, int> object_ids_;
  std::vector<std::vector<SolverMove>> untried_;  // per state, the moves not tried yet
  std::vector<std::vector<int>> out_;             // per state, its edges (indices into result_.edges)
  std::set<std::string> leaving_;  // objects whose tap changed the scene
  std::set<int> seen_items_;       // items the inventory showed during the last move
  bool has_left_ = false;
  bool is_lost_ = false;
  size_t shortened_at_ = 0;  // the number of moves known when the roads were last made shortest
};

}  // namespace

std::vector<SolverMove> SolveResult::RoadTo(int state) const {
  std::vector<SolverMove> road;
  for (int s = state; s > 0; s = states[s].parent) road.push_back(states[s].move);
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
