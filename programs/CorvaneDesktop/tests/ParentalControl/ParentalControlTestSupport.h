#pragma once

#include "PageTree.h"

#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"
#include "MarkupFrame/IElementList.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <initializer_list>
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
        ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-web-protection"));
    }
    CorvaneDesktop::View::IWebProtectionCoordinator& Section() {
        return Page<CorvaneDesktop::View::IWebProtectionCoordinator>(L"WebProtectionCoordinator");
    }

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
        for (int category : categories) text[99 - category] = '1';
        return text;
    }

    // The numbers of the checked buttons carrying that attribute, in ascending order.
    std::vector<int> Checked(const wchar_t* page, const char* attribute) {
        std::vector<int> checked;
        const auto buttons = Document(page)->QuerySelectorAll(L"button[" + StringHelper::ToWide(attribute) + L"]");
        while (const auto button = buttons->Next())
            if (button->IsChecked())
                checked.push_back(std::stoi(StringHelper::ToNarrow(button->GetAttribute(attribute))));
        std::sort(checked.begin(), checked.end());
        return checked;
    }
    std::vector<int> CheckedCategories() { return Checked(ManagePage, "category_id"); }
    std::vector<int> CheckedGroups() { return Checked(ManagePage, "group_id"); }
};

}  // namespace CorvaneDesktopTests
