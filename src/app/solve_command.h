#pragma once
// `puzzlebox --solve SCENE` and `--solve all`: solves stages (stage_solver.h) and reports one line
// per stage, with `--report FILE` the same as JSON and with `--graph FILE` (.svg or .dot) the
// puzzle of one stage as a graph (puzzle_graph.h). Exit status 1 when a stage has a soft-lock,
// no clear, or was not finished within the state limit; 2 for a bad request.
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/stage_solver.h"

namespace pb {

int RunSolve(const AppOptions& options);

// One line per stage ("Stage1: clear in 31 moves, ..."), and the roads of its soft-locks below it.
void PrintSolveLine(const SolveResult& result, std::ostream& out);
nlohmann::json SolveResultJson(const SolveResult& result, const SolverSettings& settings);

}  // namespace pb
