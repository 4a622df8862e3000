#include "CorvaneDesktop/EmailProtection/EmailProtectionView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum EmailProtectionClicked : std::size_t {
    NotInstalledClicked,
    EnabledClicked,
    DisabledClicked,
    ManageWhiteListClicked
};

const wchar_t* const LevelSelect = L"#email-protection-protection-level-select";

const bool EmailProtectionViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"EmailProtection",
                                                               [] { return boost::make_shared<EmailProtection>(); }),
     true);

}  // namespace

EmailProtection::EmailProtection()
    : BaseView(L"EmailProtection.htm",
               {L"#email-protection-not-installed", L"#email-protection-enabled", L"#email-protection-disabled",
                L"#email-protection-manage-white-list"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection EmailProtection::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection EmailProtection::ConnectNotInstalledClicked(const Slot& slot) {
    return ConnectClicked(NotInstalledClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectEnabledClicked(const Slot& slot) {
    return ConnectClicked(EnabledClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectDisabledClicked(const Slot& slot) {
    return ConnectClicked(DisabledClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectManageWhiteListClicked(const Slot& slot) {
    return ConnectClicked(ManageWhiteListClicked, slot);
}
boost::signals2::connection EmailProtection::ConnectProtectionLevelChanged(const LevelSlot& slot) {
    return levelChanged_.connect(slot);
}

void EmailProtection::ShowEmailProtectionState(std::int32_t state) { standings_.ShowFeature(Document(), L"", state); }

void EmailProtection::SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) {
    standings_.SetSwitchRefusals(Document(), feature, refusals);
}

void EmailProtection::SetControlRefusal(const std::wstring& control, const std::wstring& refusal) {
    standings_.SetControlRefusal(Document(), control, refusal);
}

void EmailProtection::RefuseLowerLevels(const std::wstring& refusal) {
    lowerLevelsRefusal_ = refusal;
    OfferLevels();
}

void EmailProtection::OfferLevels() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    const bool refused = !lowerLevelsRefusal_.empty() && level_ >= 0;
    DisableEntries(document, LevelSelect, [this, refused](long level) { return refused && level < level_; });
    MarkupFrame::Detail::PageElements::SetNote(
        document, L"#email-protection-protection-level-select-administrator-only",
        L"#email-protection-protection-level-select-administrator-only", lowerLevelsRefusal_);
}

void EmailProtection::ShowNotStarted(bool show) {
    PageElement(Document(), L"#email-protection-not-started").Show(show);
}

void EmailProtection::EnableProtectionLevel(bool enable) { PageElement(Document(), LevelSelect).SetDisabled(!enable); }

void EmailProtection::EnableManageWhiteList(bool enable) {
    PageElement(Document(), L"#email-protection-manage-white-list").SetDisabled(!enable);
}

void EmailProtection::SetProtectionLevel(std::int32_t level) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> select = document->QuerySelector(LevelSelect))
        if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = select->AsSelect())
            list->SetSelectedValue(level);
    PageElement(document, L"#email-protection-protection-level-text")
        .SetAttribute("protection-level", std::to_wstring(level));
    level_ = level;
    OfferLevels();
}

void EmailProtection::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element || !element->Matches(LevelSelect)) return;
    // A refused level chosen all the same: the list goes back to the one the service holds.
    if (const boost::optional<std::int32_t> level = ChosenEntry(element, level_)) levelChanged_(*level);
}

}  // namespace View
}  // namespace CorvaneDesktop
