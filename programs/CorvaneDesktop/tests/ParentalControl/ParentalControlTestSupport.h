/*
 * Opens the web protection section on a page tree, feeds it presets from a fake service and reads
 * back which buttons the manage page has checked. ScriptPresets stores the presets in the fixture
 * and registers handlers that look there on each call, so a later call of it changes the answers.
 * Category sets travel as text, which Text builds and Defaults uses for the five fixed presets. A
 * fixture that drops the fake can still use the page helpers, but not ScriptPresets, which needs
 * it.
 */
#pragma once

#include "PageTree.h"

#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"
#include "MarkupFrame/IElementList.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {

// The parental-control pages of the web protection section on the whole page tree, against the fake service.
class ParentalControlPageTest : public PageTree {
  protected:
    static constexpr const wchar_t* ManagePage = L"ManageParentalControl";
    static constexpr const wchar_t* AdvancedPage = L"ParentalControlAdvancedSettings";
    static constexpr const wchar_t* ExcludesPage = L"ParentalControlExcludes";
    static constexpr const wchar_t* NameBox = L"ParentalControlPresetName";

    // Connected, the tree open and the web protection section in front.
    void OpenSection() {
        Ping();
        Open();
        // On failure this ends the helper alone; the test body goes on with the section not in
        // front.
        ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-web-protection"));
    }
    CorvaneDesktop::View::IWebProtectionCoordinator& Section() {
        return Page<CorvaneDesktop::View::IWebProtectionCoordinator>(L"WebProtectionCoordinator");
    }

    // The default categories text is a single character, not the full-length form; pass Text({})
    // for a full text with no category set.
    static CorvaneServiceKernel::ParentalControlPreset Preset(const std::wstring& id, const std::wstring& name,
                                                              const std::string& categories = "0") {
        CorvaneServiceKernel::ParentalControlPreset preset;
        preset.Id = id;
        preset.Name = name;
        preset.Categories = categories;
        return preset;
    }
    // The 100-character text the service writes, category 99 first.
    static std::string Text(std::initializer_list<int> categories) {
        std::string text(100, '0');
        // Category 0 is the last character and 99 the first: category 3 sets index 96, and
        // Text({0, 1}) ends in "11". Numbers must lie in 0 to 99, or the index leaves the string;
        // a repeated number changes nothing.
        for (int category : categories) text[99 - category] = '1';
        return text;
    }

    // The service's presets as the fake answers them (CurrentPreset, QueryPreset, QueryPresets, IsDefaultPreset); a
    // default preset is one of the five fixed identifiers.
    void ScriptPresets(std::vector<CorvaneServiceKernel::ParentalControlPreset> presets, const std::wstring& current) {
        {
            // Held only while the members are replaced. The handlers below lock the same mutex,
            // which cannot be locked twice by one thread.
            std::lock_guard<std::mutex> lock(presetsMutex_);
            presets_ = std::move(presets);
            current_ = current;
        }
        using CorvaneServiceKernel::IRpcWebProtection;
        fake_->On<IRpcWebProtection::Method::CurrentPreset::Of<std::wstring()>>([this] {
            std::lock_guard<std::mutex> lock(presetsMutex_);
            return current_;
        });
        fake_->On<IRpcWebProtection::Method::QueryPreset>(
            [this](std::wstring& id, CorvaneServiceKernel::ParentalControlPreset& preset) {
                std::lock_guard<std::mutex> lock(presetsMutex_);
                // An id that is not stored leaves the preset as it came in. The search does not
                // stop at a match, so of two presets with the same id the later one is answered.
                for (const auto& stored : presets_)
                    if (stored.Id == id) preset = stored;
            });
        fake_->On<IRpcWebProtection::Method::QueryPresets>(
            [this](std::vector<CorvaneServiceKernel::ParentalControlPreset>& list) {
                std::lock_guard<std::mutex> lock(presetsMutex_);
                list = presets_;
            });
        // Needs no lock, as it compares with the constants alone: a preset scripted under another
        // id is not a default, whatever its name.
        fake_->On<IRpcWebProtection::Method::IsDefaultPreset>([](std::wstring& id) {
            for (const wchar_t* known : DefaultIds)
                if (id == known) return true;
            return false;
        });
    }
    // The five default presets with the names the service stores, Teen's categories 0 to 10.
    static std::vector<CorvaneServiceKernel::ParentalControlPreset> Defaults() {
        // In the order of DefaultIds. Adults has no category set, so its text is a hundred zeros.
        return {Preset(DefaultIds[0], L"Adults (21 and over)", Text({})),
                Preset(DefaultIds[1], L"Young Adults (under 21)", Text({0})),
                Preset(DefaultIds[2], L"Teen (under 18)", Text({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})),
                Preset(DefaultIds[3], L"Children Permissive (under 12)", Text({0, 1})),
                Preset(DefaultIds[4], L"Children Restrictive (under 12)", Text({0, 1, 2}))};
    }
    // Defaults pairs these with names by position. Index 2 is Teen and must stay equal to TeenId.
    static constexpr const wchar_t* DefaultIds[] = {
        L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b", L"d235b586-cff1-442f-b929-6d7b093a8c4e",
        L"49aa38d3-9291-4a96-9335-c990d7a64800", L"d3633ebf-81e8-464b-9ba9-afe69b820ed0",
        L"9fab67eb-6f55-4ccc-b66b-673a5c3d811a"};
    static constexpr const wchar_t* TeenId = L"49aa38d3-9291-4a96-9335-c990d7a64800";

    // The numbers of the checked buttons carrying that attribute, in ascending order.
    std::vector<int> Checked(const wchar_t* page, const char* attribute) {
        std::vector<int> checked;
        // The selector takes buttons that carry the attribute at all, for example
        // button[category_id], so category and group buttons on one page are told apart.
        const auto buttons = Document(page)->QuerySelectorAll(L"button[" + StringHelper::ToWide(attribute) + L"]");
        while (const auto button = buttons->Next())
            if (button->IsChecked())
                checked.push_back(std::stoi(StringHelper::ToNarrow(button->GetAttribute(attribute))));
        // Sorted as numbers, so 10 comes after 9 and tests can compare with a plain list whatever
        // the order in the document.
        std::sort(checked.begin(), checked.end());
        return checked;
    }
    std::vector<int> CheckedCategories() { return Checked(ManagePage, "category_id"); }
    std::vector<int> CheckedGroups() { return Checked(ManagePage, "group_id"); }

    // Guards presets_ and current_, which the fake's handlers read while a test may be replacing
    // them.
    std::mutex presetsMutex_;
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets_;
    std::wstring current_;
};

}  // namespace CorvaneDesktopTests
