#pragma once
// StageSolver: a breadth-first search over every state a stage can reach from a fresh start,
// headless and deterministic. It finds the shortest clear, every reachable game over and every
// soft-lock, each with the shortest road into it.
//
// A soft-lock is a state from which neither a clear nor a game over can be reached: the player can
// only leave the stage.
//
// A move is what a player can do: tap an object that takes the tap at its centre (inventory slots,
// the message box and the hint controls included, so "tap X holding item k" is the slot tap and
// then the tap on X), double-tap an inventory slot, or wait until something timed happens. A move
// that starts a scene change leaves the stage and is not followed. A state is the scene's state
// hash with its timers (platform/engine/scene_state.h); a move whose hash equals its start's
// changes nothing.
//
// Moves take no stage time: the solver holds the stage clock (platform/engine/time.h) while it taps
// and lets it run only in a wait, which lasts until something other than a timer changes. So timers
// change only in waits, every timer's value is part of a state, and the player may act before any
// timed event or wait for it, in every order.
//
// The held item is kept apart from the rest of a state. Taking an item into the hand or putting it
// back is a slot tap that changes nothing else, and the held item is read only by the object tapped
// (its drop targets) and the slots. So a tap with an item in hand that no drop target of the object
// takes does what the same tap does with nothing in hand, and the item stays in hand unless an item
// leaves the inventory meanwhile (a drop or a possession trigger, which put the hand down). The
// search therefore explores each state with the hand left out once, tries the taps that a held item
// can change once per such item, and works out the rest: the shortest roads and the verdicts are
// those of the whole space, the held item included (see Search::Analyse). A move whose held item
// ends otherwise than this says stops the search with an error.
//
// A state is reached again by playing known moves in place from where the session stands, or else
// by replaying its shortest road from a fresh load of the scene. The scene is not copied: its timed
// sequences are coroutines, which cannot be copied, and loading costs a few milliseconds. A road
// that does not replay to its state (which the held clock should rule out) leaves the state
// unexpanded and counted, and the search is then incomplete: no soft-lock is claimed on a guess,
// and no absence of one either. Every road the report shows is replayed from a fresh load before
// it is shown.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/game_session.h"

namespace pb {

struct SolverMove {
  enum class Kind { kTap, kDoubleTap, kWait };
  Kind kind = Kind::kTap;
  std::string path;     // the object tapped; empty for a wait
  // A tap on an inventory slot is a tap on the item it holds: the slots' places follow the order
  // in which the items came, which is no part of a state. `path` is then the slot as last played.
  int item = 0;
  int frames = 0;       // a wait: frames the stage clock ran; a slot tap: frames waited (clock held) for its double-tap clock
  bool operator==(const SolverMove&) const = default;
};

// What a state is, as far as the report cares.
enum class StateKind { kPlaying, kClear, kGameOver };

struct SolverState {
  uint64_t hash = 0;           // the state with nothing in hand
  StateKind kind = StateKind::kPlaying;
  int gameover_num = -1;       // the ending shown, for kGameOver
  int parent = -1;             // the state this one was first reached from (-1: the start)
  SolverMove move;             // the move from the parent
  int depth = 0;
  std::vector<int> items;      // the inventory, smallest id first
  std::vector<int> on_objects; // ids into SolveResult::object_paths of the room's objects that are on
  int held = 0;                // what is in hand at the end of its shortest road
  bool is_unexpanded = false;  // its road did not replay to it, so its moves were not tried
};

struct SolverEdge {
  int from = 0;
  int to = 0;
  SolverMove move;
  // The item in hand when the move was made, for a tap that this item changes; 0 for a move made
  // with nothing in hand or with whatever is in hand (see is_any_held).
  int held = 0;
  bool is_any_held = false;  // the same move with any item in hand that no drop target here takes
  // Items the inventory held for a moment during the move but neither before nor after it (one
  // given and at once joined with another into a third).
  std::vector<int> passing_items;
};

struct SolveResult {
  std::string scene;
  std::string error;                // the scene could not be played; nothing else is meaningful
  bool is_finished = true;          // false: the state limit stopped the search
  std::vector<SolverState> states;  // index 0 is the start
  std::vector<SolverEdge> edges;    // every move that changed something, between known states
  std::vector<std::string> object_paths;
  // The stage's own texts as authored (Japanese), to name what the states hold: item k's
  // explanation at k - 1, and the text of game over n at n (0: the default ending's).
  std::vector<std::string> item_texts;
  std::vector<std::string> gameover_texts;
  double seconds = 0;               // CPU time of the search
  long replays = 0;                 // fresh loads of the scene
  long moves_played = 0;            // taps and waits played, slot taps for the hand included
  int unreplayable = 0;             // states whose shortest road arrived elsewhere (timing), left unexpanded
  // Reported roads (the clear, the game overs, the soft-locks) that did not arrive where the search
  // did when replayed from a fresh load.
  int unconfirmed = 0;

  int shortest_clear = -1;               // the clear state nearest the start, or -1
  std::vector<int> gameovers;            // the nearest state of each ending shown, by ending number
  std::vector<int> softlocks;            // soft-lock states entered from a state that could still clear
  int softlock_states = 0;               // all soft-lock states

  // The whole space, the held item included: its states are the roads' nodes, each one of
  // `states` with an item in hand or none. A node's road comes from `node_parent` by `node_edge`:
  // an index into `edges`, or -1 - k for a tap on the slot of item k.
  std::vector<int> road_node;    // per state, the node its shortest road ends in
  std::vector<int> node_parent;  // -1: the start
  std::vector<int> node_edge;
  long nodes_reached = 0;        // states of the whole space that the start reaches
  std::map<int, std::vector<SolverMove>> played_roads;  // the roads shown, as replayed

  std::vector<SolverMove> RoadTo(int state) const;
  // The search saw the whole space, and every road it reports replays: only then does "no
  // soft-lock" hold.
  bool IsComplete() const { return error.empty() && is_finished && unreplayable == 0 && unconfirmed == 0; }
  bool HasProblem() const { return !IsComplete() || shortest_clear < 0 || !softlocks.empty(); }
};

struct SolverSettings {
  std::string scene;
  std::optional<std::string> content_dir;
  size_t state_limit = 200000;  // Stage 8, the largest, has about 78000
  uint64_t seed = 1;
  std::string date = "2026-04-01T10:00:00";
  std::string lang = "ja";
};

SolveResult SolveStage(const SolverSettings& settings);

// A road as a walkthrough script (README: Scripts) that plays it frame for frame as the solver did.
nlohmann::json RoadScript(const SolverSettings& settings, const std::vector<SolverMove>& road, const std::string& about);
// A move as a reader would say it: "Room/Door", "double-tap StageUI/Bottom/Inventory/0", "wait 1.5 s".
std::string MoveText(const SolverMove& move);

}  // namespace pb
