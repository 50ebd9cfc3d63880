#pragma once
// The store application's links the game opens (rate the game, its store page, a free gun):
// market://details?id=<id> and the like. Including this header adds the "market" scheme to the
// link opener for the whole program, before main() runs, so such links are accepted in every
// world; system opening starts the store's web page for a details link, and nothing for the
// others.
#include <cctype>
#include <string>
#include <string_view>

#include "platform/engine/link_opener.h"

namespace game {

// Application ids are dotted names of letters, digits and underscores.
inline bool IsStoreAppId(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '_') return false;
    }
    return true;
}

// The web page of a store link: market://details?id=<id> becomes the Play Store's page for
// <id>; any other store link has none (an empty string).
inline std::string StoreWebPage(std::string_view url) {
    constexpr std::string_view scheme = "market://";
    constexpr std::string_view details = "details?id=";
    if (url.size() < scheme.size()) return {};
    const std::string_view rest = url.substr(scheme.size());
    if (rest.substr(0, details.size()) != details) return {};
    const std::string_view id = rest.substr(details.size());
    if (!IsStoreAppId(id)) return {};
    return "https://play.google.com/store/apps/details?id=" + std::string(id);
}

// Every program that includes this header accepts store links.
inline const bool kStoreLinksAdded = [] {
    engine::LinkOpener::AddScheme({"market", &StoreWebPage});
    return true;
}();

}  // namespace game
