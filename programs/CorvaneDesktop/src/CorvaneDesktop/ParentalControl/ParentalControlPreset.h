#pragma once

#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"

#include <bitset>
#include <cstdint>
#include <string>

namespace CorvaneParentalControl {

// The five presets every installation has, known to the desktop by their fixed identifiers only: the service
// holds them like any other preset.
struct DefaultPreset {
    enum Enum : std::int32_t {
        Adults = 0,
        YoungAdults = 1,
        Teen = 2,
        ChildrenPermissive = 3,
        ChildrenRestrictive = 4,
        // No default preset's identifier.
        Unknown = 5
    };

    // The value of the identifier, compared whole and case-sensitively; Unknown (logged at 4000) for any other.
    static Enum FromId(const std::wstring& id);
    // The fixed identifier of a default preset; empty for another value.
    static std::wstring Id(Enum value);
};

}  // namespace CorvaneParentalControl

namespace CorvaneDesktop {

// What every parental-control page knows of presets beside the service's records.
struct ParentalControlPreset {
    typedef std::bitset<100> Categories;
    // The manage page's groups of categories, 0 to 19.
    static const int Groups = 20;

    // A default preset's display name in the interface language; empty (logged at 4000) for another value.
    static std::wstring ToString(CorvaneParentalControl::DefaultPreset::Enum value);

    // The categories text of a record: at most its first 100 characters, the last of them category 0; categories
    // beyond the text are clear. Throws std::invalid_argument for a text holding anything but '0' and '1'.
    static Categories ReadCategories(const std::string& text);

    // The group of a category; 19 for every category of no other group, also outside 0 to 99.
    static int GroupOf(int category);

    // The name a page shows: a default preset's display name in place of the stored one (the record's copy is
    // changed, never the service's). True when the service calls it a default preset. Remote failures pass.
    static bool ShowDisplayName(CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcWebProtection>& client,
                                CorvaneServiceKernel::ParentalControlPreset& record);
};

}  // namespace CorvaneDesktop
