/*
 * Solves the requested stages one after another and turns each result into a printed line, a JSON
 * entry and, on request, a graph. RunSolve builds the scene list, then hands each SolveResult
 * first to PrintSolveLine and then to SolveResultJson, so progress shows while later stages are
 * still being solved. The JSON is gathered in memory and written only after the last stage. A
 * result names its clear, game overs and soft-locks by index into its states, and RoadTo turns
 * such an index into the moves that lead there.
 */
#include "app/solve_command.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <fstream>
#include <iostream>

#include "app/puzzle_graph.h"
#include "platform/device/system_language.h"

namespace pb {

namespace {

constexpr int kStageCount = 24;
// Soft-lock roads printed under a stage's line; the JSON report has all of them.
constexpr size_t kPrintedSoftlocks = 5;

std::string RoadText(const std::vector<SolverMove>& road) {
  std::string text;
  for (const auto& move : road) text += (text.empty() ? "" : ", ") + MoveText(move);
  return text.empty() ? "(the start)" : text;
}

nlohmann::json RoadJson(const SolverMove& move) {
  nlohmann::json j = {{"move", move.kind == SolverMove::Kind::kTap         ? "tap"
                                : move.kind == SolverMove::Kind::kDoubleTap ? "double_tap"
                                                                            : "wait"}};
  // A wait has no path, and a slot tap on a road that was not confirmed carries only an item id,
  // so the key may be absent.
  if (!move.path.empty()) j["path"] = move.path;
  if (move.kind == SolverMove::Kind::kWait) j["frames"] = move.frames;
  return j;
}

nlohmann::json RoadJson(const SolveResult& result, int state) {
  nlohmann::json road = nlohmann::json::array();
  for (const auto& move : result.RoadTo(state)) road.push_back(RoadJson(move));
  return {{"moves", result.states[state].depth}, {"road", road}};
}

}  // namespace

void PrintSolveLine(const SolveResult& r, std::ostream& out) {
  char figures[64];
  std::snprintf(figures, sizeof figures, "%zu states, %.2f s", r.states.size(), r.seconds);
  out << r.scene << ": ";
  // The error and the state limit come first: in both cases the analysis was skipped or cut short,
  // so the verdicts below would mean nothing.
  if (!r.error.empty()) {
    out << "error: " << r.error << "\n";
    return;
  }
  if (!r.is_finished) {
    out << "not finished: the state limit was reached (" << figures << ")\n";
    return;
  }
  if (r.shortest_clear >= 0) out << "clear in " << r.states[r.shortest_clear].depth << " moves";
  else out << "NO CLEAR";
  std::string overs;
  // The index is the game over's number, with -1 for numbers no state reached. Number 0 means the
  // shown text matched none of the stage's list; the list's third text, index 2, prints as #3.
  for (size_t n = 0; n < r.gameovers.size(); ++n)
    if (r.gameovers[n] >= 0)
      overs += (overs.empty() ? "" : ", ") + std::string("#") + std::to_string(n) + " in " +
               std::to_string(r.states[r.gameovers[n]].depth);
  out << "; game overs: " << (overs.empty() ? "none" : overs);
  // Ways in are the entries from where a clear was still possible; the state count covers every
  // stuck pair of state and held item. "None" is claimed only for a complete search, because
  // states that did not replay were assumed able to clear.
  if (!r.softlocks.empty()) out << "; SOFT-LOCKS: " << r.softlocks.size() << " ways in (" << r.softlock_states << " states)";
  else if (r.IsComplete()) out << "; soft-locks: none";
  if (!r.IsComplete())
    out << "; INCOMPLETE: " << r.unreplayable << " states did not replay, " << r.unconfirmed << " roads shown did not";
  out << "; " << figures << "\n";
  for (size_t k = 0; k < r.softlocks.size() && k < kPrintedSoftlocks; ++k)
    out << "  soft-lock after " << r.states[r.softlocks[k]].depth << " moves: " << RoadText(r.RoadTo(r.softlocks[k])) << "\n";
  if (r.softlocks.size() > kPrintedSoftlocks) out << "  ... and " << r.softlocks.size() - kPrintedSoftlocks << " more ways in\n";
}

nlohmann::json SolveResultJson(const SolveResult& r, const SolverSettings& settings) {
  // whole_states counts pairs of state and item in hand, so one state with two different items
  // possessed can add up to three.
  nlohmann::json j = {{"scene", r.scene}, {"finished", r.is_finished}, {"states", r.states.size()},
                      {"fresh_loads", r.replays}, {"moves_played", r.moves_played}, {"whole_states", r.nodes_reached}, {"unreplayable", r.unreplayable}, {"unconfirmed", r.unconfirmed},
                      {"complete", r.IsComplete()}, {"seconds", r.seconds}};
  if (!r.error.empty()) j["error"] = r.error;
  if (r.shortest_clear >= 0) {
    j["clear"] = RoadJson(r, r.shortest_clear);
    j["clear"]["script"] = RoadScript(settings, r.RoadTo(r.shortest_clear), r.scene + ": the shortest clear, found by --solve");
  } else {
    j["clear"] = nullptr;
  }
  j["gameovers"] = nlohmann::json::array();
  for (size_t n = 0; n < r.gameovers.size(); ++n)
    if (r.gameovers[n] >= 0) {
      nlohmann::json g = RoadJson(r, r.gameovers[n]);
      g["num"] = n;
      j["gameovers"].push_back(g);
    }
  j["softlocks"] = nlohmann::json::array();
  for (int s : r.softlocks) {
    nlohmann::json lock = RoadJson(r, s);
    lock["script"] = RoadScript(settings, r.RoadTo(s), r.scene + ": into a soft-lock, found by --solve");
    j["softlocks"].push_back(lock);
  }
  j["softlock_states"] = r.softlock_states;
  j["ok"] = !r.HasProblem();
  // Tallies over all states: how many had each object on, and how many had each inventory and
  // hand. Items 1 and 3 with 3 in hand give the key "1,3, held 3".
  if (std::getenv("PB_SOLVER_DEBUG")) {
    std::map<std::string, int> on;
    std::map<std::string, int> items;
    for (const auto& st : r.states) {
      for (int o : st.on_objects) on[r.object_paths[o]]++;
      std::string k; for (int i : st.items) k += std::to_string(i) + ",";
      items[k + " held " + std::to_string(st.held)]++;
    }
    j["debug_on"] = on;
    j["debug_items"] = items;
  }
  return j;
}

int RunSolve(const AppOptions& o) {
  std::vector<std::string> scenes;
  if (*o.solve == "all") {
    for (int n = 1; n <= kStageCount; ++n) scenes.push_back("Stage" + std::to_string(n));
  } else {
    // One scene, or several separated by commas.
    size_t start = 0;
    // Empty parts are skipped: "Stage1,,Stage3" gives commas at 6 and 7, then the end at 14, so
    // two scenes. Start then becomes 15 and the loop ends.
    while (start <= o.solve->size()) {
      size_t comma = o.solve->find(',', start);
      if (comma == std::string::npos) comma = o.solve->size();
      if (comma > start) scenes.push_back(o.solve->substr(start, comma - start));
      start = comma + 1;
    }
  }
  // Refused before any solving starts, since every stage would be written to the same graph file.
  if (o.graph && scenes.size() != 1) {
    std::cerr << "puzzlebox: --graph draws one stage: give --solve a scene name\n";
    return 2;
  }
  nlohmann::json report = {{"stages", nlohmann::json::array()}};
  bool has_problem = false;
  double total = 0;
  for (const auto& scene : scenes) {
    SolverSettings settings;
    settings.scene = scene;
    settings.content_dir = o.content_dir;
    if (o.seed) settings.seed = *o.seed;
    if (o.date) settings.date = *o.date;
    if (o.state_limit) settings.state_limit = *o.state_limit;
    SolveResult result = SolveStage(settings);
    total += result.seconds;
    PrintSolveLine(result, std::cout);
    std::cout << std::flush;
    has_problem |= result.HasProblem();
    report["stages"].push_back(SolveResultJson(result, settings));
    if (o.graph && result.error.empty()) {
      const std::filesystem::path content = o.content_dir ? *o.content_dir : PB_DEFAULT_CONTENT_DIR;
      const auto texts = LoadPuzzleGraphTexts(result, content, o.lang ? *o.lang : SystemLanguage());
      // A failed graph ends the run before the report is written.
      if (auto error = WritePuzzleGraph(result, texts, *o.graph); !error.empty()) {
        std::cerr << "puzzlebox: --graph: " << error << "\n";
        return 1;
      }
    }
  }
  report["ok"] = !has_problem;
  report["seconds"] = total;
  if (scenes.size() > 1) {
    char line[96];
    std::snprintf(line, sizeof line, "solved %zu stages in %.2f s: %s\n", scenes.size(), total,
                  has_problem ? "PROBLEMS above" : "every stage clears, no soft-locks");
    std::cout << line;
  }
  if (o.report) {
    // Invalid UTF-8 in a string is replaced; the default handler would throw here.
    const std::string text = report.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (*o.report == "-") {
      std::cout << text;
    } else {
      std::ofstream file(*o.report);
      // A file that failed to open also fails this write, so one test covers both.
      if (!(file << text)) {
        std::cerr << "puzzlebox: --report: cannot write " << *o.report << "\n";
        return 1;
      }
    }
  }
  return has_problem ? 1 : 0;
}

}  // namespace pb
