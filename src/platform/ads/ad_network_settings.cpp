/*
 * Checks the fields in declaration order and stops at the first failure, so with two bad values
 * the second is reported only once the first is corrected.
 */
#include "platform/ads/ad_network_settings.h"

#include <cmath>
#include <sstream>
#include <string_view>

namespace pb {

namespace {

constexpr std::string_view kSecondsRule = "a finite number of seconds, 0 or more";

// The stream prints six significant digits by default, so a fill_rate of 1.0000001 is rejected
// with "got 1".
std::string Describe(std::string_view field, std::string_view rule, double value) {
  std::ostringstream text;
  text << field << " must be " << rule << ", got " << value;
  return text.str();
}

// Written so that NaN fails too.
bool IsSeconds(double value) { return std::isfinite(value) && value >= 0.0; }

}  // namespace

std::string AdNetworkSettings::FindProblem() const {
  if (!IsSeconds(load_latency_s)) return Describe("load_latency_s", kSecondsRule, load_latency_s);
  // Negating the accepted range also rejects NaN, for which both comparisons are false.
  if (!(fill_rate >= 0.0 && fill_rate <= 1.0)) return Describe("fill_rate", "from 0 to 1", fill_rate);
  if (!IsSeconds(interstitial_countdown_s)) {
    return Describe("interstitial_countdown_s", kSecondsRule, interstitial_countdown_s);
  }
  if (!IsSeconds(rewarded_countdown_s)) {
    return Describe("rewarded_countdown_s", kSecondsRule, rewarded_countdown_s);
  }
  return {};
}

}  // namespace pb
