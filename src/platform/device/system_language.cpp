/*
 * Turns the OS's list of preferred locales into one game language code. SystemLanguage walks the
 * list in order, passes each entry through LanguageCodeFor and takes the first non-empty answer.
 */
#include "platform/device/system_language.h"

#include <SDL_locale.h>
#include <SDL_stdinc.h>

#include <memory>
#include <optional>

namespace pb {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Plain ASCII arithmetic, so the C locale cannot change the result.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsLetters(std::string_view text) {
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

}  // namespace

std::string LanguageCodeFor(std::string_view language, std::string_view country) {
  if (language.size() < 2 || language.size() > 3 || !IsLetters(language)) return "";
  std::string code = Lower(language);
  // Only Chinese looks at the country: ("pt", "BR") gives just "pt".
  if (code != "zh") return code;
  const std::string region = Lower(country);
  if (region == "tw" || region == "hk" || region == "mo") return "zh-TW";
  if (region == "cn" || region == "sg") return "zh-CN";
  return "zh";
}

std::string SystemLanguage() {
  struct SdlFree {
    // SDL returns the list as one allocation that the caller must release with SDL_free.
    void operator()(SDL_Locale* locales) const { SDL_free(locales); }
  };
  std::unique_ptr<SDL_Locale, SdlFree> locales(SDL_GetPreferredLocales());
  if (locales) {
    // An entry with a null language ends the array.
    for (const SDL_Locale* locale = locales.get(); locale->language != nullptr; ++locale) {
      std::string code =
          LanguageCodeFor(locale->language, locale->country ? locale->country : "");
      if (!code.empty()) return code;
    }
  }
  return "en";
}

}  // namespace pb
