/*
 * Translates between the fixed identifiers, enumeration values and display names of the default
 * presets, and decodes category data for the parental-control pages. One table, indexed by
 * enumeration value, serves both directions of the identifier lookup and the naming.
 * ShowDisplayName chains the lookups, from identifier to value to translated name, once the
 * service has confirmed that the preset is a default one.
 */
#include "CorvaneDesktop/ParentalControl/ParentalControlPreset.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"

#include <stdexcept>

namespace CorvaneParentalControl {

namespace {

// The English text is what Translate is given, so it serves as the lookup text for the interface
// language.
struct Known {
    const wchar_t* id;
    const char* english;
};

// In the order of the values.
const Known Defaults[] = {
    {L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b", "Adults (21 and over)"},
    {L"d235b586-cff1-442f-b929-6d7b093a8c4e", "Young Adults (under 21)"},
    {L"49aa38d3-9291-4a96-9335-c990d7a64800", "Teen (under 18)"},
    {L"d3633ebf-81e8-464b-9ba9-afe69b820ed0", "Children Permissive (under 12)"},
    {L"9fab67eb-6f55-4ccc-b66b-673a5c3d811a", "Children Restrictive (under 12)"},
};

// Guards each direct index into Defaults: Unknown is 5, one past the last entry, and must not be
// used as an index.
bool IsDefault(DefaultPreset::Enum value) { return value >= DefaultPreset::Adults && value < DefaultPreset::Unknown; }

}  // namespace

DefaultPreset::Enum DefaultPreset::FromId(const std::wstring& id) {
    for (std::int32_t value = Adults; value < Unknown; ++value)
        if (id == Defaults[value].id) return static_cast<Enum>(value);
    CORVANE_LOG_FUNCTION(CorvaneDesktop::Component, "CorvaneParentalControl::DefaultPreset::FromId", Logger::LevelError,
                         L"Unknown preset id = " << id);
    return Unknown;
}

std::wstring DefaultPreset::Id(Enum value) { return IsDefault(value) ? Defaults[value].id : std::wstring(); }

}  // namespace CorvaneParentalControl

namespace CorvaneDesktop {

using CorvaneParentalControl::DefaultPreset;

std::wstring ParentalControlPreset::ToString(DefaultPreset::Enum value) {
    if (CorvaneParentalControl::IsDefault(value))
        return Presenter::Translate(CorvaneParentalControl::Defaults[value].english);
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::ParentalControlPreset::ToString", Logger::LevelError,
                         L"Unexpected preset " << static_cast<std::int32_t>(value));
    return std::wstring();
}

// The text runs from the highest category down to category 0. "0110" has four characters, so index
// 1 sets category 2 and index 2 sets category 1. An empty text gives an empty set, and characters
// after the first 100 are neither read nor checked.
ParentalControlPreset::Categories ParentalControlPreset::ReadCategories(const std::string& text) {
    Categories categories;
    const std::size_t read = std::min(text.size(), categories.size());
    for (std::size_t i = 0; i < read; ++i) {
        const char flag = text[i];
        if (flag != '0' && flag != '1')
            throw std::invalid_argument("the categories text holds a character other than 0 and 1");
        categories.set(read - 1 - i, flag == '1');
    }
    return categories;
}

// The exceptions must be tested first, since the range check below would put them in the last
// group. Otherwise the group is the last one whose first category isn't above the given one: for
// 12, group 3 starts at 11 and group 4 at 14, so the result is 3.
int ParentalControlPreset::GroupOf(int category) {
    // The first category of each group from group 1 on; 73 and 99, 71 and 72 join groups of their own.
    if (category == 73) return 4;
    if (category == 99) return 9;
    if (category == 71 || category == 72) return 6;
    static const int firsts[] = {0, 1, 6, 11, 14, 20, 31, 32, 37, 39, 45, 46, 47, 50, 52, 56, 57, 58, 60, 68};
    if (category < 0 || category >= 68) return Groups - 1;
    int group = 0;
    while (group + 1 < Groups && firsts[group + 1] <= category) ++group;
    return group;
}

bool ParentalControlPreset::ShowDisplayName(
    CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcWebProtection>& client,
    CorvaneServiceKernel::ParentalControlPreset& record) {
    // The record is left as it was when the service says no or the call throws.
    if (!client.IsDefaultPreset(record.Id)) return false;
    record.Name = ToString(DefaultPreset::FromId(record.Id));
    return true;
}

}  // namespace CorvaneDesktop
