#include "CorvaneDesktop/ParentalControl/ManageParentalControlView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlPreset.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include <exception>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ManageParentalControlClicked : std::size_t {
    ManageParentalControlWebProtection,
    ManageParentalControlParentalControlSettings,
    ManageParentalControlBack,
    ChangeName,
    ExclusionList
};

const wchar_t* const CategoryButton = L"button[category_id]";
const wchar_t* const GroupButton = L"button[group_id]";

const bool ManageParentalControlViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ManageParentalControl", [] { return boost::make_shared<ManageParentalControl>(); }),
     true);

#define CORVANE_VIEW_FUNCTION(name) "CorvaneDesktop::View::ManageParentalControl::" name

void LogError(const char* function, const std::exception& error) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
}

// The whole attribute as a decimal int; throws for anything else.
int Number(const boost::intrusive_ptr<MarkupFrame::IElement>& element, const char* attribute) {
    return boost::lexical_cast<int>(element->GetAttribute(attribute));
}

std::wstring Container(int group) { return L"#manage-parental-control-categories-" + std::to_wstring(group); }

}  // namespace

ManageParentalControl::ManageParentalControl()
    : BaseView(L"ManageParentalControl.htm",
               {L"#manage-parental-control-web-protection", L"#manage-parental-control-parental-control-settings",
                L"#manage-parental-control-back", L"#manage-parental-control-change-name",
                L"#manage-parental-control-exclusion-list"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ManageParentalControl::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection ManageParentalControl::ConnectWebProtection(const Slot& slot) {
    return ConnectClicked(ManageParentalControlWebProtection, slot);
}
boost::signals2::connection ManageParentalControl::ConnectParentalControlSettings(const Slot& slot) {
    return ConnectClicked(ManageParentalControlParentalControlSettings, slot);
}
boost::signals2::connection ManageParentalControl::ConnectBack(const Slot& slot) {
    return ConnectClicked(ManageParentalControlBack, slot);
}
boost::signals2::connection ManageParentalControl::ConnectChangeName(const Slot& slot) {
    return ConnectClicked(ChangeName, slot);
}
boost::signals2::connection ManageParentalControl::ConnectExclusionList(const Slot& slot) {
    return ConnectClicked(ExclusionList, slot);
}
boost::signals2::connection ManageParentalControl::ConnectCategoriesChanged(const CategoriesSlot& slot) {
    return categoriesChanged_.connect(slot);
}

void ManageParentalControl::SetPreset(const CorvaneServiceKernel::ParentalControlPreset& preset) {
    ParentalControlPreset::Categories categories;
    try {
        categories = ParentalControlPreset::ReadCategories(preset.Categories);
    } catch (const std::exception& error) {
        // The service writes only '0' and '1': a record that holds anything else is not shown at all.
        LogError(CORVANE_VIEW_FUNCTION("SetPreset"), error);
        return;
    }
    presetId_ = preset.Id;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    // A name is anyone's typing: the marks that would turn it around are shown, not obeyed.
    if (const auto name = document->QuerySelector(L"#manage-parental-control-preset-name"))
        name->SetText(ShownText(preset.Name));
    for (std::size_t position = 0; position < categories.size(); ++position)
        if (const auto button = document->QuerySelector(L"button[category_id='" + std::to_wstring(position) + L"']"))
            button->SetChecked(categories.test(position));
    UpdateGroups();
}

void ManageParentalControl::EnableChangeName(bool enable) {
    standings_.Enable(Document(), L"manage-parental-control-change-name", enable);
}

void ManageParentalControl::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    try {
        if (element->Matches(CategoryButton)) {
            const bool checked = element->IsChecked();
            const int category = Number(element, "category_id");
            categoriesChanged_(CorvaneServiceKernel::CategoryMap{
                {static_cast<CorvaneParentalControl::Category::Enum>(category), !checked}});
            UpdateGroup(ParentalControlPreset::GroupOf(category));
        } else if (element->Matches(GroupButton)) {
            const bool checked = element->IsChecked();
            const int group = Number(element, "group_id");
            SetGroupValue(group, !checked);
            UpdateGroup(group);
        } else {
            BaseView::ButtonClick(element);
        }
    } catch (const std::exception& error) {
        LogError(CORVANE_VIEW_FUNCTION("ButtonClick"), error);
    }
}

void ManageParentalControl::SetGroupValue(int group, bool value) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const auto container = document ? document->QuerySelector(Container(group)) : nullptr;
    if (!container) return;
    CorvaneServiceKernel::CategoryMap categories;
    const auto buttons = container->QuerySelectorAll(CategoryButton);
    while (const auto button = buttons->Next()) {
        try {
            // A category seen twice keeps its first entry.
            categories.emplace(static_cast<CorvaneParentalControl::Category::Enum>(Number(button, "category_id")),
                               value);
        } catch (const std::exception& error) {
            LogError(CORVANE_VIEW_FUNCTION("SetGroupValue"), error);
        }
    }
    if (!categories.empty()) categoriesChanged_(categories);
}

void ManageParentalControl::UpdateGroup(int group) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    const auto container = document->QuerySelector(Container(group));
    const auto groupButton = document->QuerySelector(L"button[group_id='" + std::to_wstring(group) + L"']");
    if (!container || !groupButton) return;
    bool checked = true;
    const auto buttons = container->QuerySelectorAll(CategoryButton);
    while (const auto button = buttons->Next()) {
        if (button->IsChecked()) continue;
        checked = false;
        break;
    }
    groupButton->SetChecked(checked);
}

void ManageParentalControl::UpdateGroups() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    const auto groups = document->QuerySelectorAll(GroupButton);
    while (const auto button = groups->Next()) {
        try {
            UpdateGroup(Number(button, "group_id"));
        } catch (const std::exception& error) {
            LogError(CORVANE_VIEW_FUNCTION("UpdateGroups"), error);
        }
    }
}

void ManageParentalControl::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void ManageParentalControl::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
    // The categories' and groups' buttons carry no ids of their own: they follow the preset's name.
    if (control.rfind(L"manage-parental-control-change-name", 0) == 0)
        MarkupFrame::Detail::PageElements::SetDisabled(
            Document(), L".manage-parental-control-category, .manage-parental-control-group-button", !refusal.empty());
}

}  // namespace View
}  // namespace CorvaneDesktop

#undef CORVANE_VIEW_FUNCTION
