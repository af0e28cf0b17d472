#pragma once
// The language the player's device prefers, as the game's language codes: a lowercase ISO 639
// code ("ja", "ko", "en", "fr", ...), except Chinese, which names its script by region: "zh-TW"
// (Taiwan, Hong Kong, Macau), "zh-CN" (mainland, Singapore), or "zh" when the region is unknown.
#include <string>
#include <string_view>

namespace pb {

// The first preferred locale the OS reports, or "en" when it reports none usable.
std::string SystemLanguage();

// The game's code for an OS locale such as ("zh", "HK"). Empty when `language` is not a language
// code (e.g. "C" or "POSIX").
std::string LanguageCodeFor(std::string_view language, std::string_view country);

}  // namespace pb
