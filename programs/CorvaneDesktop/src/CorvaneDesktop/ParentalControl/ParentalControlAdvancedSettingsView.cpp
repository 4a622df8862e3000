#include "CorvaneDesktop/ParentalControl/ParentalControlAdvancedSettingsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElementList.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include <exception>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ParentalControlAdvancedSettingsClicked : std::size_t {
    ParentalControlAdvancedSettingsBack,
    ParentalControlAdvancedSettingsWebProtection,
    Delete,
    Edit,
    CreateNew,
    AddUrlToSafelist
};

const wchar_t* const ParentalControlAdvancedSettingsSelect = L"#parental-control-advanced-settings-presets-select";

const bool ParentalControlAdvancedSettingsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ParentalControlAdvancedSettings", [] { return boost::make_shared<ParentalControlAdvancedSettings>(); }),
     true);

#define CORVANE_VIEW_FUNCTION(name) "CorvaneDesktop::View::ParentalControlAdvancedSettings::" name

std::wstring Escaped(const std::wstring& text) {
    std::wstring escaped;
    for (const wchar_t c : text) {
        switch (c) {
            case L'&':
                escaped += L"&amp;";
                break;
            case L'<':
                escaped += L"&lt;";
                break;
            case L'>':
                escaped += L"&gt;";
                break;
            case L'"':
                escaped += L"&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The option whose attribute holds exactly that text, or empty.
boost::intrusive_ptr<MarkupFrame::IElement> OptionWith(const boost::intrusive_ptr<MarkupFrame::IElement>& list,
                                                       const char* attribute, const std::wstring& value) {
    const boost::intrusive_ptr<MarkupFrame::IElementList> options = list->QuerySelectorAll(L"option");
    while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
        if (option->HasAttribute(attribute) && option->GetAttribute(attribute) == value) return option;
    return nullptr;
}

}  // namespace

ParentalControlAdvancedSettings::ParentalControlAdvancedSettings()
    : BaseView(L"ParentalControlAdvancedSettings.htm",
               {L"#parental-control-advanced-settings-back", L"#parental-control-advanced-settings-web-protection",
                L"#parental-control-advanced-settings-delete", L"#parental-control-advanced-settings-edit",
                L"#parental-control-advanced-settings-create-new",
                L"#parental-control-advanced-settings-add-url-to-safelist"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ParentalControlAdvancedSettings::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection ParentalControlAdvancedSettings::ConnectBackClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlAdvancedSettingsBack, slot);
}
boost::signals2::connection ParentalControlAdvancedSettings::ConnectWebProtectionClicked(const Slot& slot) {
    return ConnectClicked(ParentalControlAdvancedSettingsWebProtection, slot);
}
boost::signals2::connection ParentalControlAdvancedSettings::ConnectDeleteClicked(const Slot& slot) {
    return ConnectClicked(Delete, slot);
}
boost::signals2::connection ParentalControlAdvancedSettings::ConnectEditClicked(const Slot& slot) {
    return ConnectClicked(Edit, slot);
}
boost::signals2::connection ParentalControlAdvancedSettings::ConnectCreateNewClicked(const Slot& slot) {
    return ConnectClicked(CreateNew, slot);
}
boost::signals2::connection ParentalControlAdvancedSettings::ConnectAddUrlToSafelistClicked(const Slot& slot) {
    return ConnectClicked(AddUrlToSafelist, slot);
}
boost::signals2::connection ParentalControlAdvancedSettings::ConnectPresetChanged(const PresetSlot& slot) {
    return presetChanged_.connect(slot);
}

std::wstring ParentalControlAdvancedSettings::OptionMarkup(std::size_t position, const std::wstring& id,
                                                           const std::wstring& name) {
    // The name shown as a name, whatever marks it holds to turn or hide text.
    return L"<option value=\"" + std::to_wstring(position) + L"\" id=\"" + Escaped(id) + L"\">" +
           Escaped(ShownText(name)) + L"</option>";
}

void ParentalControlAdvancedSettings::Presets(const std::vector<CorvaneServiceKernel::ParentalControlPreset>& presets) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const auto list =
        document ? document->QuerySelector(std::wstring(ParentalControlAdvancedSettingsSelect) + L" popup") : nullptr;
    if (!list) return;
    try {
        std::wstring markup;
        for (std::size_t position = 0; position < presets.size(); ++position)
            markup += OptionMarkup(position, presets[position].Id, presets[position].Name);
        list->SetHtml(markup);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, CORVANE_VIEW_FUNCTION("Presets"), Logger::LevelError,
                             StringHelper::ToWide(error.what()));
    }
}

void ParentalControlAdvancedSettings::PresetId(const std::wstring& presetId) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const auto select = document ? document->QuerySelector(ParentalControlAdvancedSettingsSelect) : nullptr;
    const auto list = select ? select->QuerySelector(L"popup") : nullptr;
    if (!list) return;
    int position = 0;
    if (const auto option = OptionWith(list, "id", presetId)) {
        try {
            position = boost::lexical_cast<int>(option->GetAttribute("value"));
        } catch (const std::exception& error) {
            CORVANE_LOG_FUNCTION(Component, CORVANE_VIEW_FUNCTION("PresetId"), Logger::LevelError,
                                 StringHelper::ToWide(error.what()));
            position = 0;
        }
    }
    if (const auto facet = select->AsSelect()) facet->SetSelectedValue(position);
}

std::wstring ParentalControlAdvancedSettings::PresetId() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const auto select = document ? document->QuerySelector(ParentalControlAdvancedSettingsSelect) : nullptr;
    const auto facet = select ? select->AsSelect() : nullptr;
    if (!facet) return std::wstring();
    const auto option = OptionWith(select, "value", std::to_wstring(facet->SelectedValue()));
    return option ? option->GetAttribute("id") : std::wstring();
}

void ParentalControlAdvancedSettings::EnableDelete(bool enable) {
    standings_.Enable(Document(), L"parental-control-advanced-settings-delete", enable);
}

void ParentalControlAdvancedSettings::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (element && element->Matches(ParentalControlAdvancedSettingsSelect)) presetChanged_(PresetId());
}

void ParentalControlAdvancedSettings::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void ParentalControlAdvancedSettings::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

}  // namespace View
}  // namespace CorvaneDesktop

#undef CORVANE_VIEW_FUNCTION
