/*
 * Ties each settings record's members to their JSON keys and loads settings.json through the cache
 * in Resources. Describe lists the keys a record accepts, and nested records bring their own
 * lists.
 */
#include "app/game_settings.h"

#include "platform/engine/record_reader.h"

namespace pb {

// These four members are inherited from AdNetworkSettings; the derived record adds only this list
// of keys.
void AdSimulationSettings::Describe(TypeInfo<AdSimulationSettings>& t) {
  t.Field("load_latency_s", &AdSimulationSettings::load_latency_s)
      .Field("fill_rate", &AdSimulationSettings::fill_rate)
      .Field("interstitial_countdown_s", &AdSimulationSettings::interstitial_countdown_s)
      .Field("rewarded_countdown_s", &AdSimulationSettings::rewarded_countdown_s);
}

void AdUnitSettings::Describe(TypeInfo<AdUnitSettings>& t) {
  t.Field("sdk_key", &AdUnitSettings::sdk_key)
      .Field("banner_unit", &AdUnitSettings::banner_unit)
      .Field("interstitial_unit", &AdUnitSettings::interstitial_unit)
      .Field("rewarded_unit", &AdUnitSettings::rewarded_unit);
}

void GameSettings::Describe(TypeInfo<GameSettings>& t) {
  t.Field("boot_scene", &GameSettings::boot_scene, ValueKind::kSceneName)
      .Field("privacy_policy_url", &GameSettings::privacy_policy_url)
      .Field("info_url", &GameSettings::info_url)
      .Field("ad_simulation", &GameSettings::ad_simulation)
      .Field("ads", &GameSettings::ads);
}

const GameSettings& GameSettings::Of(const Resources& resources) {
  // The first "settings.json" is the cache key; the one passed to ReadRecord names the file in
  // error messages.
  return resources.Cached<GameSettings>("settings.json", [&resources] {
    return ReadRecord<GameSettings>(resources.Settings(), "settings.json", resources);
  });
}

}  // namespace pb
