/*
 * Builds the file size limit light box: one text input, two buttons and a mark for valid or
 * invalid input. The text passes through unread in both directions; judging it is the presenter's
 * work, which calls ShowInvalid when it is no size. Opening the box with SetMaxFileSize also takes
 * that mark away again.
 */
#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionFileSizeLimitView.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "MarkupFrame/IDocument.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Same order as the selectors in the constructor: Cancel is 0, OK is 1.
enum RealTimeProtectionFileSizeLimitSelector {
    RealTimeProtectionFileSizeLimitCancel,
    RealTimeProtectionFileSizeLimitOk
};

const wchar_t* const RealTimeProtectionFileSizeLimitInput = L"#real-time-protection-file-size-limit-input";

const bool RealTimeProtectionFileSizeLimitViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"RealTimeProtectionFileSizeLimit", [] { return boost::make_shared<RealTimeProtectionFileSizeLimit>(); }),
     true);

}  // namespace

RealTimeProtectionFileSizeLimit::RealTimeProtectionFileSizeLimit()
    : BaseView(L"RealTimeProtectionFileSizeLimit.htm",
               {L"#real-time-protection-file-size-limit-cancel", L"#real-time-protection-file-size-limit-ok"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection RealTimeProtectionFileSizeLimit::ConnectReady(const Slot& slot) {
    return ConnectLoaded(slot);
}
boost::signals2::connection RealTimeProtectionFileSizeLimit::ConnectCancelClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionFileSizeLimitCancel, slot);
}
boost::signals2::connection RealTimeProtectionFileSizeLimit::ConnectOkClicked(const Slot& slot) {
    return ConnectClicked(RealTimeProtectionFileSizeLimitOk, slot);
}

// The mark is reset even when the input is not found, so a box left invalid does not greet the
// user as invalid next time.
void RealTimeProtectionFileSizeLimit::SetMaxFileSize(const std::wstring& megabytes) {
    if (const auto input = Find(RealTimeProtectionFileSizeLimitInput)) input->SetValue(megabytes);
    View::SetStateValid(Document(), true);
}

// Without a document or input the answer is empty text, which the presenter's conversion refuses
// like any other text that is no number.
std::wstring RealTimeProtectionFileSizeLimit::MaxFileSize() {
    const auto input = Find(RealTimeProtectionFileSizeLimitInput);
    return input ? input->GetValue() : std::wstring();
}

void RealTimeProtectionFileSizeLimit::ShowInvalid() { View::SetStateValid(Document(), false); }

// Null when there is no document; callers test the result before using it.
boost::intrusive_ptr<MarkupFrame::IElement> RealTimeProtectionFileSizeLimit::Find(const wchar_t* selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(selector) : nullptr;
}

}  // namespace View
}  // namespace CorvaneDesktop
