#pragma once
// GameSettings: content/settings.json as a record, read by the same strict codec as the scenes'
// components, so that an unknown or misspelt key, or a value of the wrong type, stops the run with
// a message naming it ("settings.json: ad_simulation: unknown field \"fill_rat\""). Every key may
// be left out (a content folder made for a test has few); the ad service checks the form of its
// ids itself when it is configured.
#include <string>

#include "platform/ads/ad_network_settings.h"
#include "platform/base/resources.h"
#include "platform/engine/type_info.h"

namespace pb {

// The simulated ad network's timing and fill, with the network's own defaults.
struct AdSimulationSettings : AdNetworkSettings {
  static void Describe(TypeInfo<AdSimulationSettings>& t);
};

// The ad service's SDK key and unit ids.
struct AdUnitSettings {
  std::string sdk_key;
  std::string banner_unit;
  std::string interstitial_unit;
  std::string rewarded_unit;
  static void Describe(TypeInfo<AdUnitSettings>& t);
};

struct GameSettings {
  std::string boot_scene = "Boot";
  std::string privacy_policy_url;  // a page "pages/<name>.html" or an http(s) address
  std::string info_url;
  AdSimulationSettings ad_simulation;
  AdUnitSettings ads;
  static void Describe(TypeInfo<GameSettings>& t);

  // The settings of `resources`' content, read on first use and kept. Throws LoadError naming
  // settings.json and the key.
  static const GameSettings& Of(const Resources& resources);
};

}  // namespace pb
