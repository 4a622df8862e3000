/*
 * Turns the presenter's calls into changes of elements in the page NoDefinitions.htm and the
 * page's clicks into slots. Elements are looked up by id in the current document on each call, so
 * no element is kept between calls.
 */
#include "CorvaneDesktop/Home/NoDefinitionsView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Registers the factory under the page's name during static initialisation; the comma expression
// ends in true just to give the constant a value.
const bool NoDefinitionsViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                              L"NoDefinitions", [] { return boost::make_shared<NoDefinitions>(); }),
                                          true);

}  // namespace

// The order of the ids matters: the close and retry connections below name them by position, 0 and
// 1.
NoDefinitions::NoDefinitions()
    : BaseView(L"NoDefinitions.htm", {L"#no-definitions-close", L"#no-definitions-retry"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

// The qualified name is needed, as a plain ConnectLoaded here would call itself without end.
boost::signals2::connection NoDefinitions::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

boost::signals2::connection NoDefinitions::OnCloseClicked(const Slot& slot) { return ConnectClicked(0, slot); }

boost::signals2::connection NoDefinitions::OnRetryClicked(const Slot& slot) { return ConnectClicked(1, slot); }

void NoDefinitions::SetState(std::int32_t state) {
    PageElement(Document(), L"#no-definitions-downloading").Show(state == InProgress);
    PageElement(Document(), L"#no-definitions-success").Show(state == Success);
    PageElement(Document(), L"#no-definitions-error").Show(state == Error);
}

// For example, 57.9 is shown as 57.
void NoDefinitions::SetProgress(double percent) {
    // The whole part, toward zero; a value above 100 is passed on as it is.
    PageElement(Document(), L"#no-definitions-progress").SetProgress(static_cast<std::int32_t>(percent));
}

void NoDefinitions::SetText(const std::wstring& text) {
    // The id is spelled so in the page file.
    PageElement(Document(), L"#no-defintions-progress-text").SetHtml(text);
}

}  // namespace View
}  // namespace CorvaneDesktop
