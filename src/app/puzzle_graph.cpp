// [SECTION] events: the moves that changed the room, collapsed
// [SECTION] needs: what every road to an event has in common
// [SECTION] texts: names and words in the chosen language
// [SECTION] drawing
#include "app/puzzle_graph.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "app/frame_step.h"
#include "menus/language_switch.h"
#include "platform/base/resources.h"
#include "services/game_state.h"
#include "stage/stage_text_reader.h"

namespace pb {

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] events
// ---------------------------------------------------------------------------------------------

bool ChangesRoom(const SolverState& a, const SolverState& b) {
  return a.items != b.items || a.on_objects != b.on_objects || a.kind != b.kind;
}

// Item copies in `b` beyond those in `a` (both sorted).
std::vector<int> MoreIn(const std::vector<int>& b, const std::vector<int>& a) {
  std::vector<int> more;
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(more));
  return more;
}

std::string KeyOf(const std::vector<int>& ids) {
  std::string key;
  for (int id : ids) key += std::to_string(id) + ",";
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] needs
// ---------------------------------------------------------------------------------------------
//
// A need is a set of events ("atom") of which at least one lies on every road to an event's
// states. The atoms tried are each event alone and each set of events that bring about the same
// thing (give an item, switch an object on or off), plus, for an event that only ever happened
// with an item in hand, the events that give any of those items. For every state the atoms that
// every road into it passes are found as in an available-expressions analysis: start from "all"
// and intersect over the ways in until nothing changes.

PuzzleGraph BuildPuzzleGraph(const SolveResult& r) {
  PuzzleGraph graph;
  auto& events = graph.events;
  std::map<std::string, int> by_key;
  std::vector<int> event_of_edge(r.edges.size(), -1);
  std::vector<std::set<int>> held_of_event;
  auto add = [&](const std::string& key, PuzzleEvent event) {
    auto [it, is_new] = by_key.try_emplace(key, static_cast<int>(events.size()));
    if (is_new) {
      events.push_back(std::move(event));
      held_of_event.emplace_back();
    }
    return it->second;
  };
  for (size_t e = 0; e < r.edges.size(); ++e) {
    const SolverEdge& edge = r.edges[e];
    const SolverState& a = r.states[edge.from];
    const SolverState& b = r.states[edge.to];
    if (!ChangesRoom(a, b)) continue;
    // What the move did to the room. A move that ends the stage may also have changed it (a wait
    // that lets the trigger in, where another road let it in first and closed the box after):
    // that change is an event of its own, which the ending then needs.
    PuzzleEvent event;
    event.kind = edge.move.kind;
    std::string key;
    if (edge.move.kind == SolverMove::Kind::kWait) key = "wait";
    else if (edge.move.item > 0) event.tapped_item = edge.move.item, key = "item " + std::to_string(edge.move.item);
    else event.object = edge.move.path, key = "tap " + edge.move.path;
    if (edge.move.kind == SolverMove::Kind::kDoubleTap) key = "double " + key;
    event.gained = MoreIn(b.items, a.items);
    event.lost = MoreIn(a.items, b.items);
    std::vector<int> on_a = a.on_objects, on_b = b.on_objects;
    std::sort(on_a.begin(), on_a.end());
    std::sort(on_b.begin(), on_b.end());
    event.switched_on = MoreIn(on_b, on_a);
    event.switched_off = MoreIn(on_a, on_b);
    event.passing = edge.passing_items;
    if (!event.gained.empty() || !event.lost.empty() || !event.switched_on.empty() || !event.switched_off.empty()) {
      key += " +" + KeyOf(event.gained) + " -" + KeyOf(event.lost) + " on " + KeyOf(event.switched_on) + " off " +
             KeyOf(event.switched_off) + " passing " + KeyOf(event.passing);
      const int ev = add(key, std::move(event));
      PuzzleEvent& known = events[ev];
      if (known.kind == SolverMove::Kind::kWait) {
        const double seconds = edge.move.frames * kFixedFrameSeconds;
        if (known.sources.empty() || seconds < known.shortest_wait) known.shortest_wait = seconds;
        if (known.sources.empty() || seconds > known.longest_wait) known.longest_wait = seconds;
      }
      known.sources.push_back(edge.from);
      held_of_event[ev].insert(edge.held);
      event_of_edge[e] = ev;
    }
    if (b.kind == StateKind::kPlaying) continue;
    PuzzleEvent ending;
    ending.ends = b.kind;
    ending.gameover_num = b.gameover_num;
    const int ev = add(b.kind == StateKind::kClear ? "clear" : "gameover " + std::to_string(b.gameover_num), std::move(ending));
    events[ev].sources.push_back(edge.to);
    held_of_event[ev].insert(0);
  }
  const int event_count = static_cast<int>(events.size());
  for (int ev = 0; ev < event_count; ++ev)
    if (events[ev].ends == StateKind::kPlaying && !held_of_event[ev].count(0))
      events[ev].with_items.assign(held_of_event[ev].begin(), held_of_event[ev].end());

  // The atoms: each event alone first, so that atom i is event i.
  std::vector<std::vector<int>> atoms;
  std::map<std::vector<int>, int> atom_of;
  auto add_atom = [&](std::vector<int> members) {
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    if (members.empty()) return;
    if (atom_of.try_emplace(members, static_cast<int>(atoms.size())).second) atoms.push_back(std::move(members));
  };
  for (int ev = 0; ev < event_count; ++ev) add_atom({ev});
  std::map<int, std::vector<int>> giving, switching_on, switching_off;
  for (int ev = 0; ev < event_count; ++ev) {
    for (int item : events[ev].gained) giving[item].push_back(ev);
    for (int o : events[ev].switched_on) switching_on[o].push_back(ev);
    for (int o : events[ev].switched_off) switching_off[o].push_back(ev);
  }
  for (const auto* by : {&giving, &switching_on, &switching_off})
    for (const auto& [thing, members] : *by) add_atom(members);
  for (const PuzzleEvent& event : events) {
    std::vector<int> givers;
    for (int item : event.with_items)
      if (auto it = giving.find(item); it != giving.end()) givers.insert(givers.end(), it->second.begin(), it->second.end());
    add_atom(givers);
  }
  const int atom_count = static_cast<int>(atoms.size());
  const int words = (atom_count + 63) / 64;
  using Bits = std::vector<uint64_t>;
  auto has = [](const uint64_t* bits, int atom) { return (bits[atom / 64] >> (atom % 64)) & 1; };
  std::vector<Bits> event_atoms(event_count, Bits(words, 0));  // the atoms each event belongs to
  for (int a = 0; a < atom_count; ++a)
    for (int ev : atoms[a]) event_atoms[ev][a / 64] |= uint64_t{1} << (a % 64);

  // The atoms every road into each state passes.
  const int n = static_cast<int>(r.states.size());
  std::vector<std::vector<int>> into(n);  // edge indices
  for (size_t e = 0; e < r.edges.size(); ++e) into[r.edges[e].to].push_back(static_cast<int>(e));
  std::vector<int> order(n);
  for (int s = 0; s < n; ++s) order[s] = s;
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return r.states[x].depth < r.states[y].depth; });
  std::vector<uint64_t> passed(static_cast<size_t>(n) * words, ~uint64_t{0});
  std::fill(passed.begin(), passed.begin() + words, 0);  // the start: nothing has happened
  Bits meet(words);
  for (bool has_changed = true; has_changed;) {
    has_changed = false;
    for (int s : order) {
      if (s == 0) continue;
      std::fill(meet.begin(), meet.end(), ~uint64_t{0});
      for (int e : into[s]) {
        const uint64_t* from = &passed[static_cast<size_t>(r.edges[e].from) * words];
        const int ev = event_of_edge[e];
        for (int w = 0; w < words; ++w) meet[w] &= from[w] | (ev >= 0 ? event_atoms[ev][w] : 0);
      }
      uint64_t* here = &passed[static_cast<size_t>(s) * words];
      if (!std::equal(meet.begin(), meet.end(), here)) {
        std::copy(meet.begin(), meet.end(), here);
        has_changed = true;
      }
    }
  }

  // An event needs the atoms passed on the way to every state it happened from, except those it
  // is part of itself (an event that happens again has happened before).
  std::vector<Bits> needed(event_count, Bits(words, ~uint64_t{0}));
  for (int ev = 0; ev < event_count; ++ev) {
    for (int s : events[ev].sources)
      for (int w = 0; w < words; ++w) needed[ev][w] &= passed[static_cast<size_t>(s) * words + w];
    for (int w = 0; w < words; ++w) needed[ev][w] &= ~event_atoms[ev][w];
    if (atom_count % 64) needed[ev][words - 1] &= (uint64_t{1} << (atom_count % 64)) - 1;
  }
  auto is_subset = [&](int a, int b) { return std::includes(atoms[b].begin(), atoms[b].end(), atoms[a].begin(), atoms[a].end()); };
  // subsets[a]: the atoms that lie within atom a (a need of them brings a need of a).
  std::vector<Bits> subsets(atom_count, Bits(words, 0));
  for (int a = 0; a < atom_count; ++a)
    for (int b = 0; b < atom_count; ++b)
      if (a == b || (atoms[b].size() <= atoms[a].size() && is_subset(b, a))) subsets[a][b / 64] |= uint64_t{1} << (b % 64);

  graph.needs.resize(event_count);
  for (int ev = 0; ev < event_count; ++ev) {
    std::vector<int> candidates;
    for (int a = 0; a < atom_count; ++a)
      if (has(needed[ev].data(), a)) candidates.push_back(a);
    // A group is left out where a need within it already holds (one of these comes first: said
    // already by "this one comes first").
    std::vector<int> strongest;
    for (int a : candidates) {
      const bool is_weaker = std::any_of(candidates.begin(), candidates.end(), [&](int b) {
        return b != a && atoms[b].size() < atoms[a].size() && is_subset(b, a);
      });
      if (!is_weaker) strongest.push_back(a);
    }
    // A need that another need brings is left out: every event of that other need either is
    // part of it or needs something within it.
    std::vector<bool> is_dropped(strongest.size(), false);
    for (size_t i = 0; i < strongest.size(); ++i) {
      const int a = strongest[i];
      for (size_t j = 0; j < strongest.size() && !is_dropped[i]; ++j) {
        if (j == i || is_dropped[j]) continue;
        const int b = strongest[j];
        is_dropped[i] = std::all_of(atoms[b].begin(), atoms[b].end(), [&](int member) {
          if (std::binary_search(atoms[a].begin(), atoms[a].end(), member)) return true;
          for (int w = 0; w < words; ++w)
            if (needed[member][w] & subsets[a][w]) return true;
          return false;
        });
      }
    }
    for (size_t i = 0; i < strongest.size(); ++i)
      if (!is_dropped[i]) graph.needs[ev].push_back({atoms[strongest[i]]});
  }
  return graph;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] texts
// ---------------------------------------------------------------------------------------------

namespace {

size_t CharacterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// At most about `width` columns (a Latin letter one, a CJK character, three bytes and up, two),
// with "…" where it was cut; Latin text is cut at a space.
std::string Shortened(const std::string& text, size_t width) {
  size_t used = 0, last_space = std::string::npos;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    used += bytes >= 3 ? 2 : 1;
    if (used > width) {
      const size_t cut = bytes == 1 && last_space != std::string::npos && last_space > i / 2 ? last_space : i;
      return text.substr(0, cut) + "…";
    }
    if (c == ' ') last_space = i;
    i += bytes;
  }
  return text;
}

// An item's name: the first sentence of its explanation ("A box of matches from under the
// carpet. There's just one match left." names the matches).
std::string FirstSentence(const std::string& text) {
  size_t end = text.size();
  for (const char* stop : {"。", "！", "？", "\n", ". ", "! ", "? "}) end = std::min(end, text.find(stop));
  std::string first = text.substr(0, end);
  while (!first.empty() && (first.back() == '.' || first.back() == ' ')) first.pop_back();
  return Shortened(first.empty() ? text : first, 40);
}

// An ending: its first two lines.
std::string FirstLines(const std::string& text) {
  const size_t first = text.find('\n');
  const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  std::string lines = text.substr(0, second);
  const size_t split = lines.find('\n');
  if (split == std::string::npos) return Shortened(lines, 44);
  return Shortened(lines.substr(0, split), 44) + "\n" + Shortened(lines.substr(split + 1), 44);
}

}  // namespace

PuzzleGraphTexts LoadPuzzleGraphTexts(const SolveResult& r, const std::filesystem::path& content, const std::string& lang) {
  PuzzleGraphTexts texts;
  const int language = LanguageIndexForDevice(lang);
  const size_t column = language == kLanguageChinese ? 1 : language == kLanguageEnglish ? 2 : 0;
  Resources resources(content);
  auto rows_of = [&](const std::string& table) {
    auto text = resources.LoadText(table);
    return text ? ReadStageTextRows(*text) : std::vector<std::vector<std::string>>{};
  };
  auto translator = [column](std::vector<std::vector<std::string>> rows) {
    return [column, rows = std::move(rows)](const std::string& japanese) {
      if (column == 0) return japanese;
      for (const auto& row : rows)
        if (row.size() > column && row[0] == japanese && !row[column].empty()) return row[column];
      return japanese;
    };
  };
  auto words = translator(rows_of("app_text"));
  for (std::string* word : {&texts.title, &texts.start, &texts.clear, &texts.gameover, &texts.either_of, &texts.with,
                            &texts.uses_up, &texts.on, &texts.off, &texts.wait, &texts.seconds, &texts.double_tap})
    *word = words(*word);
  if (language == kLanguageChinese) texts.font = "Noto Sans CJK TC";
  // The stage's tables, as the stage reads them: the common one, then "stage_text_" + its number.
  auto stage_rows = rows_of("stage_text_common");
  const std::string prefix = "Stage";
  if (r.scene.size() > prefix.size() && r.scene.compare(0, prefix.size(), prefix) == 0 &&
      std::all_of(r.scene.begin() + prefix.size(), r.scene.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    auto rows = rows_of("stage_text_" + r.scene.substr(prefix.size()));
    stage_rows.insert(stage_rows.end(), rows.begin(), rows.end());
  }
  auto stage = translator(std::move(stage_rows));
  for (const auto& explain : r.item_texts) texts.item_names.push_back(FirstSentence(stage(explain)));
  for (const auto& ending : r.gameover_texts) texts.gameover_texts.push_back(FirstLines(stage(ending)));
  return texts;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] drawing
// ---------------------------------------------------------------------------------------------

namespace {

std::string LastPart(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

class Labeller {
 public:
  Labeller(const SolveResult& r, const PuzzleGraph& g, const PuzzleGraphTexts& texts) : r_(r), texts_(texts) {
    // Objects go by their own name, or where two objects of the room share it, by as much of
    // their path as tells them apart ("TelescopeUp/Tap").
    std::set<std::string> paths(r.object_paths.begin(), r.object_paths.end());
    for (const PuzzleEvent& e : g.events)
      if (!e.object.empty()) paths.insert(e.object);
    auto ends_with = [](const std::string& path, const std::string& tail) {
      return path == tail || (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
                              path[path.size() - tail.size() - 1] == '/');
    };
    for (const std::string& path : paths) {
      std::string tail = LastPart(path);
      for (size_t cut = path.size() - tail.size(); cut > 0;) {
        const bool is_shared = std::any_of(paths.begin(), paths.end(), [&](const std::string& other) {
          return other != path && ends_with(other, tail);
        });
        if (!is_shared) break;
        cut = path.rfind('/', cut - 2);
        cut = cut == std::string::npos ? 0 : cut + 1;
        tail = path.substr(cut);
      }
      shown_[path] = tail;
    }
  }

  std::string Object(const std::string& path) const {
    auto it = shown_.find(path);
    return it == shown_.end() ? path : it->second;
  }
  std::string ObjectId(int id) const { return Object(r_.object_paths[id]); }
  // What was tapped: with its parent where that is not the room itself, since a part of a thing
  // ("DoorConductor/Tap", "Dial1/Fish") says little alone.
  std::string Tapped(const std::string& path) const {
    std::string name = Object(path);
    const size_t parent_end = path.size() - name.size();
    if (parent_end < 2 || name.find('/') != std::string::npos) return name;
    const size_t parent_start = path.rfind('/', parent_end - 2);
    if (parent_start == std::string::npos) return name;  // the parent is a root: the room
    return path.substr(parent_start + 1);
  }

  std::string Item(int id) const {
    const size_t at = static_cast<size_t>(id - 1);
    const std::string name = at < texts_.item_names.size() ? texts_.item_names[at] : "";
    return "[" + std::to_string(id) + "]" + (name.empty() ? "" : " " + name);
  }

  std::string Seconds(double from, double to) const {
    char text[48];
    // Tenths, or hundredths for a timer that was all but due.
    const char* one = from < 0.095 ? "%.2f" : "%.1f";
    if (to - from < 0.05) std::snprintf(text, sizeof text, one, from);
    else std::snprintf(text, sizeof text, (std::string(one) + "–%.1f").c_str(), from, to);
    return std::string(text) + " " + texts_.seconds;
  }

  std::string Event(const PuzzleEvent& e) const {
    if (e.ends == StateKind::kClear) return texts_.clear;
    if (e.ends == StateKind::kGameOver) {
      std::string label = texts_.gameover + " " + std::to_string(e.gameover_num);
      const size_t num = static_cast<size_t>(e.gameover_num);
      if (num < texts_.gameover_texts.size() && !texts_.gameover_texts[num].empty()) label += "\n" + texts_.gameover_texts[num];
      return label;
    }
    std::string label;
    switch (e.kind) {
      case SolverMove::Kind::kWait: label = texts_.wait + " " + Seconds(e.shortest_wait, e.longest_wait); break;
      case SolverMove::Kind::kDoubleTap: label = texts_.double_tap + " " + (e.tapped_item ? Item(e.tapped_item) : Tapped(e.object)); break;
      case SolverMove::Kind::kTap: label = e.tapped_item ? Item(e.tapped_item) : Tapped(e.object); break;
    }
    std::vector<int> lost = e.lost;
    if (!e.with_items.empty()) {
      // The one item in hand, used up: "uses"; else what was in hand, kept.
      auto used = e.with_items.size() == 1 ? std::find(lost.begin(), lost.end(), e.with_items[0]) : lost.end();
      std::string held;
      for (int item : e.with_items) held += (held.empty() ? "" : " / ") + Item(item);
      label += "\n" + (used != lost.end() ? texts_.uses_up : texts_.with) + ": " + held;
      if (used != lost.end()) lost.erase(used);
    }
    for (int item : e.gained) label += "\n+ " + Item(item);
    for (int item : lost) label += "\n− " + Item(item);
    for (int item : e.passing) label += "\n± " + Item(item);  // came and went: given, and joined at once
    label += Names(texts_.on, e.switched_on);
    label += Names(texts_.off, e.switched_off);
    return label;
  }

 private:
  // "\non: A B C", broken into lines of about 40 characters.
  std::string Names(const std::string& word, const std::vector<int>& ids) const {
    if (ids.empty()) return "";
    std::string text = "\n" + word + ":";
    size_t line = CharacterCount(word) + 1;
    for (int id : ids) {
      const std::string name = ObjectId(id);
      if (line + 1 + name.size() > 40 && line > CharacterCount(word) + 1) {
        text += "\n  ";
        line = 2;
      }
      text += " " + name;
      line += 1 + name.size();
    }
    return text;
  }

  const SolveResult& r_;
  const PuzzleGraphTexts& texts_;
  std::map<std::string, std::string> shown_;  // object path -> the name the graph gives it
};

}  // namespace

std::string PuzzleGraphDot(const SolveResult& r, const PuzzleGraph& g, const PuzzleGraphTexts& texts) {
  const Labeller labels(r, g, texts);
  std::string dot = "digraph puzzle {\n  rankdir=TB;\n";
  const std::string font = "fontname=\"" + Escape(texts.font) + "\"";
  dot += "  node [shape=box, style=rounded, " + font + ", fontsize=11];\n";
  dot += "  label=\"" + Escape(r.scene + ": " + texts.title) + "\"; labelloc=t; " + font + ";\n";
  dot += "  start [label=\"" + Escape(texts.start) + "\", shape=circle];\n";
  std::map<std::vector<int>, int> groups;  // "either of" groups, drawn once however many need them
  std::string edges;
  for (size_t ev = 0; ev < g.events.size(); ++ev) {
    const PuzzleEvent& e = g.events[ev];
    std::string attrs;
    if (e.ends == StateKind::kClear) attrs = ", shape=doubleoctagon, style=filled, fillcolor=\"#b8e6b8\"";
    else if (e.ends == StateKind::kGameOver) attrs = ", shape=octagon, style=filled, fillcolor=\"#f2b8b8\"";
    dot += "  e" + std::to_string(ev) + " [label=\"" + Escape(labels.Event(e)) + "\"" + attrs + "];\n";
    const std::string to = "e" + std::to_string(ev);
    if (g.needs[ev].empty()) edges += "  start -> " + to + ";\n";
    for (const PuzzleNeed& need : g.needs[ev]) {
      if (need.events.size() == 1) {
        edges += "  e" + std::to_string(need.events[0]) + " -> " + to + ";\n";
        continue;
      }
      auto [it, is_new] = groups.try_emplace(need.events, static_cast<int>(groups.size()));
      const std::string group = "g" + std::to_string(it->second);
      if (is_new) {
        dot += "  " + group + " [label=\"" + Escape(texts.either_of) +
               "\", shape=ellipse, style=dashed, fontsize=9, margin=0.02, height=0.2];\n";
        for (int member : need.events) edges += "  e" + std::to_string(member) + " -> " + group + " [style=dashed];\n";
      }
      edges += "  " + group + " -> " + to + ";\n";
    }
  }
  return dot + edges + "}\n";
}

std::string WritePuzzleGraph(const SolveResult& result, const PuzzleGraphTexts& texts, const std::string& file) {
  const std::string dot = PuzzleGraphDot(result, BuildPuzzleGraph(result), texts);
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
