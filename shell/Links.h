// Store links: the store's own "market://" links become its web address on a
// desktop; only web and store links are ever opened.
#pragma once
#include <string>

// The web address a link opens on this platform, or "" when it is refused.
std::string desktopAddressOf(const std::string& link);
// Opens it with the platform's opener; a refused link is logged.
bool openStoreLink(const std::string& link);
