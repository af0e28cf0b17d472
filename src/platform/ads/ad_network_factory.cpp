/*
 * Turns a mode name into a configured SimulatedNetwork. Each mode is a table row giving a show
 * behaviour and whether loads are answered instantly; MakeAdNetwork finds the row, validates the
 * settings, adjusts a copy of them and builds the network.
 */
#include "platform/ads/ad_network_factory.h"

#include <array>

#include "platform/ads/simulated_network.h"

namespace pb {

namespace {

struct ModeRecipe {
  std::string_view name;
  SimulatedNetwork::ShowMode show_mode;
  bool is_instant;   // answers loads at the request, ignoring the latency
  double fill_rate;  // used when instant
};

constexpr std::array<ModeRecipe, 5> kModes{{
    {"sim", SimulatedNetwork::ShowMode::kOverlay, false, 1.0},
    {"reward", SimulatedNetwork::ShowMode::kInstantReward, true, 1.0},
    {"early-close", SimulatedNetwork::ShowMode::kInstantEarlyClose, true, 1.0},
    {"no-fill", SimulatedNetwork::ShowMode::kOverlay, true, 0.0},
    {"fail-display", SimulatedNetwork::ShowMode::kDisplayFails, true, 1.0},
}};

}  // namespace

// Written out separately from kModes, so a mode added to the table must be named here too, or
// error texts omit it.
std::string_view AdModeNames() { return "sim, reward, early-close, no-fill, fail-display"; }

std::unique_ptr<AdNetwork> MakeAdNetwork(std::string_view mode, const AdNetworkSettings& settings,
                                         MainQueue& queue, uint64_t seed, std::string& error) {
  const ModeRecipe* recipe = nullptr;
  for (const ModeRecipe& candidate : kModes) {
    if (candidate.name == mode) recipe = &candidate;
  }
  if (recipe == nullptr) {
    error = "unknown ad mode \"" + std::string(mode) + "\"; expected one of " + std::string(AdModeNames());
    return nullptr;
  }
  if (std::string problem = settings.FindProblem(); !problem.empty()) {
    error = "ad settings: " + problem;
    return nullptr;
  }

  AdNetworkSettings effective = settings;
  // With a latency of 1.0 and a fill rate of 1.0, "no-fill" ends up with 0.0 and 0.0, while "sim"
  // keeps both.
  if (recipe->is_instant) {
    effective.load_latency_s = 0.0;
    effective.fill_rate = recipe->fill_rate;
  }
  // Drops any message left in the caller's string by an earlier failure.
  error.clear();
  return std::make_unique<SimulatedNetwork>(effective, recipe->show_mode, queue, seed);
}

}  // namespace pb
