#include "CorvaneDesktop/Shell/LightBoxesView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

template <class View>
void RegisterView(const wchar_t* name) {
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(name, [] { return boost::make_shared<View>(); });
}

const bool LightBoxesViewRegistered = (RegisterView<About>(L"About"), RegisterView<AppChangeEmail>(L"AppChangeEmail"),
                                       RegisterView<ApplicationFeatureUnavailable>(L"ApplicationFeatureUnavailable"),
                                       RegisterView<CompatibilityIssues>(L"CompatibilityIssues"), true);

}  // namespace

About::About()
    : BaseView(L"About.htm",
               {L"#about-close", L"#about-twitter-link", L"#about-facebook-link", L"#about-google-plus-link",
                L"#about-linkedin-link", L"#about-visit-tallomir-link"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection About::OnFrameEvent(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection About::OnCloseClicked(const Slot& slot) { return ConnectClicked(0, slot); }
boost::signals2::connection About::OnTwitterClicked(const Slot& slot) { return ConnectClicked(1, slot); }
boost::signals2::connection About::OnFacebookClicked(const Slot& slot) { return ConnectClicked(2, slot); }
boost::signals2::connection About::OnGooglePlusClicked(const Slot& slot) { return ConnectClicked(3, slot); }
boost::signals2::connection About::OnLinkedInClicked(const Slot& slot) { return ConnectClicked(4, slot); }
boost::signals2::connection About::OnVisitTallomirClicked(const Slot& slot) { return ConnectClicked(5, slot); }

void About::SetApplicationVersion(const MsiHelper::Version& version) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#about-application-version",
                                               MsiHelper::Version::ToString(version));
}

void About::SetYearRange(unsigned startYear, unsigned endYear) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#about-copyright-period-start-year",
                                               std::to_wstring(startYear));
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#about-copyright-period-end-year",
                                               std::to_wstring(endYear));
}

void About::SetGooglePlusShown(bool shown) {
    MarkupFrame::Detail::PageElements::SetShown(Document(), L"#about-google-plus-link", shown);
}

AppChangeEmail::AppChangeEmail() : BaseView(L"AppChangeEmail.htm", {}, MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection AppChangeEmail::OnFrameEvent(const Slot& slot) { return ConnectLoaded(slot); }

ApplicationFeatureUnavailable::ApplicationFeatureUnavailable()
    : BaseView(L"ApplicationFeatureUnavailable.htm", {L"#application-feature-unavailable-close"},
               MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection ApplicationFeatureUnavailable::OnFrameEvent(const Slot& slot) {
    return ConnectLoaded(slot);
}
boost::signals2::connection ApplicationFeatureUnavailable::OnCloseClicked(const Slot& slot) {
    return ConnectClicked(0, slot);
}

void ApplicationFeatureUnavailable::SetText(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#application-feature-unavailable-text", text);
}

CompatibilityIssues::CompatibilityIssues()
    : BaseView(L"CompatibilityIssues.htm", {L"#compatibility-issues-continue", L"#compatibility-issues-cancel"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection CompatibilityIssues::OnFrameEvent(const Slot& slot) { return ConnectLoaded(slot); }
boost::signals2::connection CompatibilityIssues::OnContinueClicked(const Slot& slot) { return ConnectClicked(0, slot); }
boost::signals2::connection CompatibilityIssues::OnCancelClicked(const Slot& slot) { return ConnectClicked(1, slot); }

void CompatibilityIssues::SetIncompatibles(const std::vector<CorvaneServiceKernel::Incompatible>& incompatibles) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    const boost::intrusive_ptr<MarkupFrame::IElement> list =
        document ? document->QuerySelector(L"#compatibility-issues-text") : nullptr;
    if (!list) return;
    list->SetText(L"");
    for (const CorvaneServiceKernel::Incompatible& incompatible : incompatibles) {
        const boost::intrusive_ptr<MarkupFrame::IElement> item = document->CreateElement("div");
        list->AppendChild(item);
        item->SetText(incompatible.Vendor + L" " + incompatible.Product);
    }
}

}  // namespace View
}  // namespace CorvaneDesktop
