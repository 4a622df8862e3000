#include "CorvaneDesktop/Scan/ScanComputerDefinitionsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ScanComputerDefinitionsClicked : std::size_t {
    ScanComputerDefinitionsScanComputerClicked,
    ScanComputerDefinitionsBackClicked,
    CheckForUpdatesClicked
};

const wchar_t* const Interval = L"#scan-computer-definitions-interval";

const bool ScanComputerDefinitionsViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"ScanComputerDefinitions", [] { return boost::make_shared<ScanComputerDefinitions>(); }),
     true);

}  // namespace

ScanComputerDefinitions::ScanComputerDefinitions()
    : SettingControlsView(L"ScanComputerDefinitions.htm",
                          {L"#scan-computer-definitions-scan-computer", L"#scan-computer-definitions-back",
                           L"#scan-computer-definitions-check-for-updates"},
                          MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanComputerDefinitions::Ready(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection ScanComputerDefinitions::ScanComputerClick(const Slot& slot) {
    return ConnectClicked(ScanComputerDefinitionsScanComputerClicked, slot);
}
boost::signals2::connection ScanComputerDefinitions::BackClick(const Slot& slot) {
    return ConnectClicked(ScanComputerDefinitionsBackClicked, slot);
}
boost::signals2::connection ScanComputerDefinitions::CheckForUpdatesClick(const Slot& slot) {
    return ConnectClicked(CheckForUpdatesClicked, slot);
}
boost::signals2::connection ScanComputerDefinitions::IntervalChanged(const boost::function<void(std::int32_t)>& slot) {
    return intervalChanged_.connect(slot);
}

void ScanComputerDefinitions::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    SettingControlsView::SelectStateChanged(element);
    if (!element || !element->Matches(Interval)) return;
    if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect())
        intervalChanged_(list->SelectedValue());
}

void ScanComputerDefinitions::RefuseLongerInterval(const std::wstring& refusal) {
    refusal_ = refusal;
    OfferIntervals();
}

// By the interval's row word, AdministratorIf(LengthensInterval): the binding's rules of offering know no interval
// made longer, so the list's entries are offered here, from the value shown.
void ScanComputerDefinitions::OfferIntervals() {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    std::int32_t interval = -1;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = document->QuerySelector(Interval))
        if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect())
            interval = list->SelectedValue();
    if (const boost::intrusive_ptr<MarkupFrame::IElementList> options =
            document->QuerySelectorAll(std::wstring(Interval) + L" option"))
        while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
            option->SetDisabled(!refusal_.empty() && std::stoi(option->GetAttribute("value")) > interval);
}

void ScanComputerDefinitions::ReleaseDate(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#scan-computer-definitions-release-date", text);
}

void ScanComputerDefinitions::NumberOfSignatures(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#scan-computer-definitions-number-of-signatures", text);
}

void ScanComputerDefinitions::SelectedInterval(std::uint32_t interval) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = document->QuerySelector(Interval))
        if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect())
            list->SetSelectedValue(static_cast<std::int32_t>(interval));
    OfferIntervals();
}

void ScanComputerDefinitions::ProgressVisible(bool visible) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const wchar_t* const progress = L"#scan-computer-definitions-progress-block";
    const wchar_t* const releaseDate = L"#scan-computer-definitions-release-date-block";
    MarkupFrame::Detail::PageElements::Hide(document, visible ? releaseDate : progress);
    MarkupFrame::Detail::PageElements::Show(document, visible ? progress : releaseDate);
}

void ScanComputerDefinitions::ProgressText(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#scan-computer-definitions-progress-text", text);
}

void ScanComputerDefinitions::ResultText(const std::wstring& text) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const wchar_t* const result = L"#scan-computer-definitions-result";
    MarkupFrame::Detail::PageElements::SetText(document, result, text);
    if (text.empty())
        MarkupFrame::Detail::PageElements::Hide(document, result);
    else
        MarkupFrame::Detail::PageElements::Show(document, result);
}

void ScanComputerDefinitions::ProgressValue(double percent) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> bar =
            document->QuerySelector(L"#scan-computer-definitions-progress"))
        bar->SetProgress(percent);
}

}  // namespace View
}  // namespace CorvaneDesktop
