#pragma once
// AdNetworkSettings: how the desktop stand-in network behaves in its "sim" mode. Filled by the app
// from its settings file; the other modes override what they need.
#include <string>

namespace pb {

struct AdNetworkSettings {
  double load_latency_s = 1.0;            // game seconds from a load request to its answer
  double fill_rate = 1.0;                 // share of loads that succeed, 0 to 1
  double interstitial_countdown_s = 5.0;  // seconds before an interstitial's close button appears
  double rewarded_countdown_s = 15.0;     // seconds a rewarded video must play to earn its reward

  // Empty when every field is usable; otherwise names the first bad field and its value, e.g.
  // "fill_rate must be from 0 to 1, got 1.5".
  std::string FindProblem() const;
};

}  // namespace pb
