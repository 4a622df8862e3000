#include "CorvaneDesktop/Shell/LoadingView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool LoadingViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                        L"Loading", [] { return boost::make_shared<Loading>(); }),
                                    true);

}  // namespace

Loading::Loading() : BaseView(L"Loading.htm", {L"#loading-close"}, MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection Loading::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

boost::signals2::connection Loading::ConnectClose(const Slot& slot) { return ConnectClicked(0, slot); }

void Loading::SetText(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#loading-text", text);
}

}  // namespace View
}  // namespace CorvaneDesktop
