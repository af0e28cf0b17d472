#include "app/puzzle_graph.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace pb {

namespace {

struct Event {
  std::string label;       // what the player does
  std::string effect;      // what it changes, from its first occurrence
  StateKind ends = StateKind::kPlaying;
  int gameover_num = -1;
  std::vector<int> sources;  // the states it happened from
  // The item in hand where every occurrence used it up (0: some occurrence did without).
  int used_item = -1;
};

std::string LastPart(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Items and room objects that one move changed, as "+item 5 -item 1 on: ClockOpen off: Clock".
std::string Effect(const SolveResult& r, const SolverState& a, const SolverState& b) {
  std::string text;
  std::multiset<int> before(a.items.begin(), a.items.end()), after(b.items.begin(), b.items.end());
  for (int id : std::set<int>(after.begin(), after.end()))
    if (after.count(id) > before.count(id)) text += " +item " + std::to_string(id);
  for (int id : std::set<int>(before.begin(), before.end()))
    if (before.count(id) > after.count(id)) text += " -item " + std::to_string(id);
  std::set<int> on_a(a.on_objects.begin(), a.on_objects.end()), on_b(b.on_objects.begin(), b.on_objects.end());
  std::string on, off;
  for (int o : on_b)
    if (!on_a.count(o)) on += " " + LastPart(r.object_paths[o]);
  for (int o : on_a)
    if (!on_b.count(o)) off += " " + LastPart(r.object_paths[o]);
  if (!on.empty()) text += "\\non:" + on;
  if (!off.empty()) text += "\\noff:" + off;
  return text;
}

bool ChangesRoom(const SolverState& a, const SolverState& b) {
  return a.items != b.items || a.on_objects != b.on_objects || a.kind != b.kind;
}

}  // namespace

std::string PuzzleGraphDot(const SolveResult& r) {
  // Events: every move that changed the room, collapsed by what the player did (the object
  // tapped) and what it changed, or by the ending it reached. An item in hand is named only where
  // every occurrence used it up: picking up the second half of a pair joins the pair whether or
  // not the first half was in hand, and that is one event.
  std::vector<Event> events;
  std::map<std::string, int> by_label;
  std::vector<std::vector<int>> event_of_edge(r.edges.size());
  for (size_t e = 0; e < r.edges.size(); ++e) {
    const SolverEdge& edge = r.edges[e];
    const SolverState& a = r.states[edge.from];
    const SolverState& b = r.states[edge.to];
    if (!ChangesRoom(a, b)) continue;
    std::string label, effect;
    if (b.kind == StateKind::kClear) label = "CLEAR";
    else if (b.kind == StateKind::kGameOver) label = "GAME OVER " + std::to_string(b.gameover_num);
    int used = 0;
    if (b.kind == StateKind::kPlaying) {
      label = MoveText(edge.move);
      effect = Effect(r, a, b);
      const std::string used_text = " -item " + std::to_string(edge.held);
      const size_t at = effect.find(used_text);
      const size_t after = at + used_text.size();
      if (edge.held != 0 && at != std::string::npos &&
          (after == effect.size() || !std::isdigit(static_cast<unsigned char>(effect[after]))))
        used = edge.held;
    }
    auto [it, is_new] = by_label.try_emplace(label + effect, static_cast<int>(events.size()));
    if (is_new) events.push_back({label, effect, b.kind, b.gameover_num, {}, used});
    Event& event = events[it->second];
    if (event.used_item != used) event.used_item = 0;
    event.sources.push_back(edge.from);
    event_of_edge[e].push_back(it->second);
  }
  for (Event& event : events)
    if (event.used_item > 0) event.label += " with item " + std::to_string(event.used_item);
  // The events on each state's shortest road.
  std::vector<std::set<int>> history(r.states.size());
  std::map<std::pair<int, int>, int> edge_index;
  for (size_t e = 0; e < r.edges.size(); ++e) edge_index.try_emplace({r.edges[e].from, r.edges[e].to}, static_cast<int>(e));
  std::vector<int> order(r.states.size());
  for (size_t s = 0; s < order.size(); ++s) order[s] = static_cast<int>(s);
  std::sort(order.begin(), order.end(), [&](int x, int y) { return r.states[x].depth < r.states[y].depth; });
  for (int s : order) {
    const int parent = r.states[s].parent;
    if (parent < 0) continue;
    history[s] = history[parent];
    auto it = edge_index.find({parent, s});
    if (it != edge_index.end())
      for (int ev : event_of_edge[it->second]) history[s].insert(ev);
  }
  // An event needs the events that lie on the road to every state it happened from.
  std::vector<std::set<int>> needs(events.size());
  for (size_t ev = 0; ev < events.size(); ++ev) {
    bool first = true;
    for (int s : events[ev].sources) {
      if (first) needs[ev] = history[s];
      else {
        std::set<int> both;
        std::set_intersection(needs[ev].begin(), needs[ev].end(), history[s].begin(), history[s].end(),
                              std::inserter(both, both.end()));
        needs[ev] = std::move(both);
      }
      first = false;
    }
    needs[ev].erase(static_cast<int>(ev));
  }
  std::string dot = "digraph puzzle {\n  rankdir=TB;\n  node [shape=box, style=rounded, fontname=\"Noto Sans\", fontsize=11];\n";
  dot += "  label=\"" + Escape(r.scene) + ": events and what each needs first\"; labelloc=t;\n";
  dot += "  start [label=\"start\", shape=circle];\n";
  for (size_t ev = 0; ev < events.size(); ++ev) {
    const Event& e = events[ev];
    std::string attrs;
    if (e.ends == StateKind::kClear) attrs = ", shape=doubleoctagon, style=filled, fillcolor=\"#b8e6b8\"";
    else if (e.ends == StateKind::kGameOver) attrs = ", shape=octagon, style=filled, fillcolor=\"#f2b8b8\"";
    dot += "  e" + std::to_string(ev) + " [label=\"" + Escape(e.label) + e.effect + "\"" + attrs + "];\n";
    // Only direct needs: a need that another need already needs is implied.
    bool has_need = false;
    for (int need : needs[ev]) {
      bool is_implied = false;
      for (int other : needs[ev])
        if (other != need && needs[other].count(need)) is_implied = true;
      if (is_implied) continue;
      dot += "  e" + std::to_string(need) + " -> e" + std::to_string(ev) + ";\n";
      has_need = true;
    }
    if (!has_need) dot += "  start -> e" + std::to_string(ev) + ";\n";
  }
  dot += "}\n";
  return dot;
}

std::string WritePuzzleGraph(const SolveResult& result, const std::string& file) {
  const std::string dot = PuzzleGraphDot(result);
  const bool is_svg = file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0;
  const std::string dot_file = is_svg ? file + ".dot" : file;
  {
    std::ofstream out(dot_file);
    if (!(out << dot)) return "cannot write " + dot_file;
  }
  if (!is_svg) return "";
  // Graphviz turns it into SVG; run without a shell, so the file name is only ever a file name.
  pid_t child = fork();
  if (child < 0) return "cannot start dot";
  if (child == 0) {
    execlp("dot", "dot", "-Tsvg", "-o", file.c_str(), dot_file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::remove(dot_file.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Graphviz's dot is not installed (apt-get install graphviz)"
                                                           : "dot could not draw " + file;
  return "";
}

}  // namespace pb
