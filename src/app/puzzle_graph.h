#pragma once
// The puzzle of a solved stage as its designer thinks of it: events (a tap, an item used on an
// object, a wait) that give or take items or switch the room's objects, which events must come
// before which, the clear and the game overs. Drawn from the explored states: every move that
// changed the room is collapsed into its event, whatever else was going on.
//
// What an event needs is what every road to it has in common, over the whole explored state
// graph, not one road: an event that either of several earlier events allows (an item found in
// two places, a door that takes either of two keys, a pair joined in either order) needs an
// "either of" group of them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/stage_solver.h"

namespace pb {

struct PuzzleEvent {
  // What the player did: a tap on `object` (a path), a double tap on the slot of `tapped_item`,
  // or a wait. An ending is one event however it was reached; its move fields are then empty.
  SolverMove::Kind kind = SolverMove::Kind::kTap;
  std::string object;
  int tapped_item = 0;
  double shortest_wait = 0, longest_wait = 0;  // seconds, over the occurrences of a wait
  // The items in hand when it happened, where every occurrence held one (empty: it happened
  // with nothing held too, so what was in hand did not matter).
  std::vector<int> with_items;
  // What it changed, from its first occurrence (the occurrences agree: it is part of the key).
  std::vector<int> gained, lost;            // item ids, one entry per copy
  std::vector<int> passing;                 // items given and used up within the move (joined at once)
  std::vector<int> switched_on, switched_off;  // ids into SolveResult::object_paths
  StateKind ends = StateKind::kPlaying;
  int gameover_num = -1;
  std::vector<int> sources;  // the states it happened from; for an ending, the states it shows in
};

// One event that must come first, or an "either of" group: at least one of them comes first.
struct PuzzleNeed {
  std::vector<int> events;  // indices into PuzzleGraph::events, smallest first
  bool operator==(const PuzzleNeed&) const = default;
};

struct PuzzleGraph {
  std::vector<PuzzleEvent> events;
  // Per event, its direct needs: a need that another of its needs already brings is left out.
  // An event without needs can come first.
  std::vector<std::vector<PuzzleNeed>> needs;
};

PuzzleGraph BuildPuzzleGraph(const SolveResult& result);

// The words of the drawing and the names of items and endings, in one language.
struct PuzzleGraphTexts {
  std::vector<std::string> item_names;      // item k at k - 1; a missing one is shown by its id
  std::vector<std::string> gameover_texts;  // game over n at n
  // The graph's own words, as authored in Japanese until translated.
  std::string title = "出来事と、その前に必要なこと";
  std::string start = "スタート";
  std::string clear = "クリア";
  std::string gameover = "ゲームオーバー";
  std::string either_of = "どれか一つ";
  std::string with = "持って";
  std::string uses_up = "使う";
  std::string on = "出る";
  std::string off = "消える";
  std::string wait = "待つ";
  std::string seconds = "秒";
  std::string double_tap = "ダブルタップ";
  // Graphviz's font: the Japanese glyph forms, or the Traditional ones for Chinese.
  std::string font = "Noto Sans CJK JP";
};

// The texts in the language that `lang` names (a device language code, as --lang gives it): the
// graph's words from the app_text table, the item explanations (their first sentence) and the
// endings from the stage's text tables, all under `content`. A text without a translation stays
// Japanese.
PuzzleGraphTexts LoadPuzzleGraphTexts(const SolveResult& result, const std::filesystem::path& content,
                                      const std::string& lang);

// Graphviz text of the graph.
std::string PuzzleGraphDot(const SolveResult& result, const PuzzleGraph& graph, const PuzzleGraphTexts& texts);
// Writes FILE.dot as it is, or FILE.svg through Graphviz's `dot`. Returns an error, or empty.
std::string WritePuzzleGraph(const SolveResult& result, const PuzzleGraphTexts& texts, const std::string& file);

}  // namespace pb
