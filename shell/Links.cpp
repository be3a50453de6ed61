/*
 * Turns a link into a web address and opens it, with an empty string between the two functions
 * meaning refused.
 */
#include "Links.h"

#include "GameHelper.h"
#include "pollywick/log.h"
#include "pollywick/platform.h"

std::string desktopAddressOf(const std::string& link) {
  const std::string market = "market://";
  if (link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0) return link;
  if (link.rfind(market, 0) != 0) return "";
  // market://details?id=X and market://search?q=pub:Y have the same query on the web store.
  std::string rest = link.substr(market.size());
  std::string web = GameHelper::URL_ANDROID_PLAYSTORE_GAME;
  size_t cut = web.find("/store/");
  std::string base = cut == std::string::npos ? web : web.substr(0, cut);
  if (rest.rfind("details?", 0) == 0) return base + "/store/apps/" + rest;
  if (rest.rfind("search?", 0) == 0) return base + "/store/" + rest;
  return "";
}

bool openStoreLink(const std::string& link) {
  std::string url = desktopAddressOf(link);
  if (url.empty()) {
    pw::log().debug("refused link: " + link);
    return false;
  }
  return pw::platform().openURL(url);
}
