#include "CorvaneDesktop/Scan/ScanComputerDefinitionsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum ScanComputerDefinitionsClicked : std::size_t {
    ScanComputerDefinitionsScanComputerClicked,
    ScanComputerDefinitionsBackClicked,
    CheckForUpdatesClicked
};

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

void ScanComputerDefinitions::ReleaseDate(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#scan-computer-definitions-release-date", text);
}

void ScanComputerDefinitions::NumberOfSignatures(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#scan-computer-definitions-number-of-signatures", text);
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
