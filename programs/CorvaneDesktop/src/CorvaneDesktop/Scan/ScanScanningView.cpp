/*
 * Shows a running scan and offers its pause, resume and stop buttons. Clicks go out through the
 * connected slots and change nothing on the page by themselves; what it shows changes when
 * SetProgress, the two captions or one of the Show calls comes in. SetProgress rewrites the
 * figures, the notes and whether the buttons are offered, while the Show calls set only the button
 * box's state and its words. The page keeps no copy of either, so a call made while there is no
 * document leaves no trace.
 */
#include "CorvaneDesktop/Scan/ScanScanningView.h"

#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The order must match the selectors in the constructor below, since ConnectClicked finds a button
// by its position there.
enum ScanScanningClicked : std::size_t { ScanScanningPauseClicked, ScanScanningResumeClicked, ScanScanningStopClicked };

const bool ScanScanningViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                             L"ScanScanning", [] { return boost::make_shared<ScanScanning>(); }),
                                         true);

}  // namespace

ScanScanning::ScanScanning()
    : BaseView(L"ScanScanning.htm",
               {L"#scan-scanning-pause-scan", L"#scan-scanning-resume-scan", L"#scan-scanning-stop-scan"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection ScanScanning::ConnectReady(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection ScanScanning::ConnectPauseScan(const Slot& slot) {
    return ConnectClicked(ScanScanningPauseClicked, slot);
}
boost::signals2::connection ScanScanning::ConnectResumeScan(const Slot& slot) {
    return ConnectClicked(ScanScanningResumeClicked, slot);
}
boost::signals2::connection ScanScanning::ConnectStopScan(const Slot& slot) {
    return ConnectClicked(ScanScanningStopClicked, slot);
}

// Takes the finished caption; turning the mode into translated words is the caller's work.
void ScanScanning::SetScanMode(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#scan-scanning-mode", text);
}

void ScanScanning::SetScanType(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#scan-scanning-type", text);
}

// Each call stands for the whole picture, with nothing carried over from the one before. A default
// record therefore resets the page at the start of a scan: the path reads "Initializing..." and,
// with no estimate given, the time to go reads "Not known yet".
void ScanScanning::SetProgress(CorvaneServiceKernel::ScannerProgress progress, std::optional<std::uint64_t> estimated) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    // The bar takes the percent as the service sends it.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> bar = document->QuerySelector(L"#scan-scanning-progress"))
        bar->SetProgress(progress.Position);
    MarkupFrame::Detail::PageElements::SetText(document, L"#scan-scanning-object-path",
                                               progress.ObjectPath.empty() ? Presenter::Translate("Initializing...")
                                                                           : ScanTexts::ShownPath(progress.ObjectPath));
    // Elapsed counts whole seconds: 3725 becomes a duration of 1 hour, 2 minutes and 5 seconds
    // before it is put into words.
    MarkupFrame::Detail::PageElements::SetText(
        document, L"#scan-scanning-duration",
        ScanTexts::Duration(boost::posix_time::seconds(static_cast<long>(progress.Elapsed))));
    // No estimate and an estimate of 0 are different answers: 0 is still a time and goes through
    // ScanTexts::Estimate.
    MarkupFrame::Detail::PageElements::SetText(
        document, L"#scan-scanning-estimated",
        estimated ? ScanTexts::Estimate(*estimated) : Presenter::Translate("Not known yet"));
    MarkupFrame::Detail::PageElements::SetText(document, L"#scan-scanning-files-scanned",
                                               std::to_wstring(progress.FilesScanned));
    MarkupFrame::Detail::PageElements::SetText(document, L"#scan-scanning-threats-found",
                                               std::to_wstring(progress.ThreatsFound));
    // What the scan was asked for and does not scan is told from its start.
    const std::wstring notScanned = ScanOutcome::JoinLines(ScanOutcome::NotScannedLines(progress.PathsNotScanned));
    // Text and visibility are set on every call, so the lines of an earlier scan disappear with
    // the first record that has none.
    MarkupFrame::Detail::PageElements::SetText(document, L"#scan-scanning-not-scanned-list", notScanned);
    if (notScanned.empty())
        MarkupFrame::Detail::PageElements::Hide(document, L"#scan-scanning-not-scanned");
    else
        MarkupFrame::Detail::PageElements::Show(document, L"#scan-scanning-not-scanned");
    // A threat found is what the user should see first; the style sheet marks it.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> threats =
            document->QuerySelector(L"#scan-scanning-threats-counter"))
        threats->SetAttribute("state", progress.ThreatsFound == 0 ? L"none" : L"found");
    // The page follows every scan that starts, another user's too: it says whose it shows.
    MarkupFrame::Detail::PageElements::SetNote(document, L"#scan-scanning-started-by", L"#scan-scanning-started-by",
                                               CorvaneCommon::ScanEndWords::StartedBy(progress.StartedBy));
    // Another user's run is its starter's or an administrator's to pause or stop: the service would refuse them.
    MarkupFrame::Detail::PageElements::OfferUnlessRefused(
        document, L"#scan-scanning-pause-scan, #scan-scanning-resume-scan, #scan-scanning-stop-scan",
        L"#scan-scanning-starter-only",
        progress.MayControl ? std::wstring()
                            : Presenter::Translate("Only the user who started this scan or an administrator of this "
                                                   "computer can pause or stop it."));
}

// The four Show calls differ only in the state name and the words. "Paused" is for a pause that
// holds, "pausing" and "stopping" for a request still under way.
void ScanScanning::ShowPaused() { SetState(L"paused", Presenter::Translate("Paused")); }
void ScanScanning::ShowNormal() { SetState(L"normal"); }
// The ellipsis is no part of the translated words.
void ScanScanning::ShowPausing() { SetState(L"pausing", Presenter::Translate("Pausing") + L"\u2026"); }
void ScanScanning::ShowStopping() { SetState(L"stopping", Presenter::Translate("Stopping") + L"\u2026"); }

// Sets the state and its words together so that they do not contradict each other. The state is
// not remembered: without a document the call is lost and the caller has to make it again once the
// page is there.
void ScanScanning::SetState(const wchar_t* state, const std::wstring& words) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    // A page without the box still gets the words, as the two elements are looked up separately.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> box = document->QuerySelector(L"#scan-scanning-button-box"))
        box->SetAttribute("state", state);
    MarkupFrame::Detail::PageElements::SetText(document, L"#scan-scanning-state", words);
}

}  // namespace View
}  // namespace CorvaneDesktop
