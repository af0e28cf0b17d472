// Which addresses the web build opens in a new tab: http(s) pages and the game's own pages shipped
// beside it; nothing that could leave the pages folder or run as script.
#include "platform/device/browser_web_page_opener.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(BrowserWebPageOpener, OpensWebAddressesAndTheGamesOwnPagesOnly) {
  struct Case {
    const char* url;
    const char* opens;  // null: refused
  };
  const Case cases[] = {
      {"https://example.com/privacy", "https://example.com/privacy"},
      {"pages/privacy.html", "pages/privacy.html"},
      {"pages/help/info.html", "pages/help/info.html"},
      {"file:///home/me/puzzlebox/content/pages/info.html", "pages/info.html"},
      {"pages/../index.html", nullptr},
      {"pages/", nullptr},
      {"/pages/privacy.html", nullptr},
      {"javascript:alert(1)", nullptr},
      {"pages/privacy.html?x=<script>", nullptr},
      {"file:///etc/passwd", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto address = BrowserWebPageOpener::PageAddress(c.url);
    if (c.opens) {
      EXPECT_EQ(address.value_or("(refused)"), c.opens) << c.url;
    } else {
      EXPECT_FALSE(address) << c.url << " opens " << *address;
    }
  }
}

}  // namespace
}  // namespace pb
