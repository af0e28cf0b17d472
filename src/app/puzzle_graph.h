#pragma once
// The puzzle of a solved stage as its designer thinks of it: events (a tap, or an item used on an
// object, that gives or takes items or switches the room's objects), which events must come before
// which, the clear and the game overs. Drawn from the explored states: every move that changed the
// room is collapsed into its event, whatever else was going on.
#include <string>

#include "app/stage_solver.h"

namespace pb {

// Graphviz text of the graph.
std::string PuzzleGraphDot(const SolveResult& result);
// Writes FILE.dot as it is, or FILE.svg through Graphviz's `dot`. Returns an error, or empty.
std::string WritePuzzleGraph(const SolveResult& result, const std::string& file);

}  // namespace pb
