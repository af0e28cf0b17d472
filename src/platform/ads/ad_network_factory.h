#pragma once
// MakeAdNetwork: the ad network the command line's `--ads MODE` asks for.
//
//   sim           loads after the settings' latency with their fill rate; shows as an overlay
//                 with the settings' countdowns
//   reward        loads at once; every show plays through at once (a rewarded one pays)
//   early-close   loads at once; every show is closed at once, a rewarded one without reward
//   no-fill       every load fails at once with kAdErrorNoFill
//   fail-display  loads at once; every show fails with kAdErrorDisplayFailed
//
// All but "sim" ignore the settings' latency, fill rate and countdowns, but the settings are
// checked in every mode so that a bad settings file never goes unnoticed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/ad_network.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/engine/main_queue.h"

namespace pb {

// The modes above, comma-separated, for help and error texts.
std::string_view AdModeNames();

// Null for an unknown mode or unusable settings, with the reason in `error`. The network posts
// its events to `queue`, which must outlive it. The result converts to
// std::unique_ptr<MediationService> for code that only needs the game's side.
std::unique_ptr<AdNetwork> MakeAdNetwork(std::string_view mode, const AdNetworkSettings& settings,
                                         MainQueue& queue, uint64_t seed, std::string& error);

}  // namespace pb
