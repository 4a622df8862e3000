/*
 * Shows a running clean on its page: the bar, the current object, the times, the counts and who
 * started it. Every progress record rewrites all of these, so nothing from the record before needs
 * to be kept here. The button box's state is set apart from the progress, by ShowPaused and
 * ShowNormal, while SetProgress decides whether the buttons are offered at all. Clicks leave
 * through the base's signals, picked by their place in the constructor's selector list.
 */
#include "CorvaneDesktop/Scan/ScanCleaningView.h"

#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace CorvaneDesktop {
namespace View {

namespace {

// Pause, resume, stop: the same order as the constructor's selectors. Changing one without the
// other would connect a slot to the wrong button.
enum ScanCleaningClicked : std::size_t { ScanCleaningPauseClicked, ScanCleaningResumeClicked, ScanCleaningStopClicked };

const bool ScanCleaningViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                             L"ScanCleaning", [] { return boost::make_shared<ScanCleaning>(); }),
                                         true);

std::wstring Count(std::uint64_t value) { return std::to_wstring(value); }

}  // namespace

ScanCleaning::ScanCleaning()
    : BaseView(L"ScanCleaning.htm",
               {L"#scan-cleaning-pause-clean", L"#scan-cleaning-resume-clean", L"#scan-cleaning-stop-clean"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

// Qualified so that it reaches the base; the plain name would recurse into this override.
boost::signals2::connection ScanCleaning::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }
boost::signals2::connection ScanCleaning::ConnectPauseClean(const Slot& slot) {
    return ConnectClicked(ScanCleaningPauseClicked, slot);
}
boost::signals2::connection ScanCleaning::ConnectResumeClean(const Slot& slot) {
    return ConnectClicked(ScanCleaningResumeClicked, slot);
}
boost::signals2::connection ScanCleaning::ConnectStopClean(const Slot& slot) {
    return ConnectClicked(ScanCleaningStopClicked, slot);
}

// Does nothing without a document; the next record fills the page whole, so a skipped one leaves
// no gap.
void ScanCleaning::SetProgress(CorvaneServiceKernel::ScannerProgress progress) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    // The bar takes the percent as the service sends it.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> bar = document->QuerySelector(L"#scan-cleaning-progress"))
        bar->SetProgress(progress.Position);
    MarkupFrame::Detail::PageElements::SetText(document, L"#scan-cleaning-object-path",
                                               ScanTexts::ShownPath(progress.ObjectPath));
    MarkupFrame::Detail::PageElements::SetText(
        document, L"#scan-cleaning-duration",
        ScanTexts::Duration(boost::posix_time::seconds(static_cast<long>(progress.Elapsed))));
    // How many are done and left, from the first report; the estimate once the clean has measured its pace.
    const std::uint64_t done = std::min(progress.FilesScanned, progress.ObjectsToClean);
    // The number done is capped at the total, which keeps the unsigned subtraction from wrapping.
    // With 3 files scanned of 10 objects it reads 3 done and 7 left; with 12 scanned of 10 it
    // reads 10 done and 0 left. A total of 0 empties the text instead of showing "0 of 0".
    MarkupFrame::Detail::PageElements::SetText(
        document, L"#scan-cleaning-count",
        progress.ObjectsToClean == 0
            ? std::wstring()
            : CorvaneCommon::TranslatePlural("{1} of {2} done", "{1} of {2} done", done,
                                             Count(progress.ObjectsToClean)) +
                  L", " + CorvaneCommon::TranslatePlural("{1} left", "{1} left", progress.ObjectsToClean - done));
    // "Not known yet" needs a total with nothing done. With a total of 0 the record's own estimate
    // is shown, as it is once the first object is done. The seconds attribute below takes the raw
    // estimate in either case, even while the words say it is not known.
    MarkupFrame::Detail::PageElements::SetText(document, L"#scan-cleaning-estimated",
                                               done == 0 && progress.ObjectsToClean != 0
                                                   ? Presenter::Translate("Not known yet")
                                                   : ScanTexts::Estimate(progress.Estimated));
    // The seconds behind the words, for whoever reads the page closer than its minutes.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> estimate =
            document->QuerySelector(L"#scan-cleaning-estimated"))
        estimate->SetAttribute("seconds", std::to_wstring(progress.Estimated));
    // Set again with every record, so the note follows the starter named in the latest one.
    MarkupFrame::Detail::PageElements::SetNote(document, L"#scan-cleaning-started-by", L"#scan-cleaning-started-by",
                                               CorvaneCommon::ScanEndWords::StartedBy(progress.StartedBy, true));
    // Another user's clean is its starter's or an administrator's to pause or stop: the service would refuse them.
    MarkupFrame::Detail::PageElements::OfferUnlessRefused(
        document, L"#scan-cleaning-pause-clean, #scan-cleaning-resume-clean, #scan-cleaning-stop-clean",
        L"#scan-cleaning-starter-only",
        progress.MayControl ? std::wstring()
                            : Presenter::Translate("Only the user who started this clean or an administrator of this "
                                                   "computer can pause or stop it."));
}

void ScanCleaning::ShowPaused() { SetState(L"paused"); }
void ScanCleaning::ShowNormal() { SetState(L"normal"); }

// The state is an attribute on the box around the buttons, not on the buttons themselves. It stays
// until the next call, as SetProgress does not touch it.
void ScanCleaning::SetState(const wchar_t* state) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> box = document->QuerySelector(L"#scan-cleaning-button-box"))
        box->SetAttribute("state", state);
}

}  // namespace View
}  // namespace CorvaneDesktop
