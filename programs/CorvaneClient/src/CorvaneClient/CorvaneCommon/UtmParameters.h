#pragma once

#include <string>

namespace CorvaneCommon {

// The campaign values the desktop's and the tray's web links carry ("utm_source", "utm_medium", "utm_campaign").
class UtmParameters {
  public:
    // The partner's name from Partner.xml (key "partner"), or "unknown" when it has none. The link builders that
    // speak of the link's "source" use this.
    static std::wstring Partner();
    static std::wstring Medium();
    static std::wstring Campaign();
};

}  // namespace CorvaneCommon
