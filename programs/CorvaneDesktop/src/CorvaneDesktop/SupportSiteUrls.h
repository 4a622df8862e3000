#pragma once

#include <string>

namespace CorvaneDesktop {

// The in-app links of the support centre, each tagged with the user-interface language (the localization
// director's current locale, "en" without one) and the desktop's campaign values, the partner's name as the
// source: "?source=inapp&culture=..&utm_source=..&utm_medium=..&utm_campaign=..". Values go in as they are.
// A failure is logged at 4000 under the builder's name, and the address as far as it was built comes back.
// For the user-interface loop's thread.

// The technical-problems FAQ of the support site (CORVANE_SUPPORT_SITE).
class FaqUrl {
  public:
    static std::wstring Url();
};

// The product manuals of the support site (CORVANE_SUPPORT_SITE).
class SoftwareManualUrl {
  public:
    static std::wstring Url();
};

// The index of the support forums (CORVANE_SUPPORT_FORUMS).
class TallomirForumUrl {
  public:
    static std::wstring Url();
};

// The partner's identity-protection site as it is configured (CORVANE_IDENTITY_PROTECTION_SITE), without query.
class IdentityProtectionUrl {
  public:
    static std::wstring Url();
};

}  // namespace CorvaneDesktop
