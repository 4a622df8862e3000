#include "CorvaneDesktop/Notifications/AnnouncementPageView.h"

#include "CorvaneDesktop/Notifications/AnnouncementKinds.h"
#include "MarkupFrame/MarkupFrameFactory.h"
#include "MarkupFrame/StackHelper.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const wchar_t* const ContentHolder = L"#content-holder";

template <class Kind>
bool RegisterKind() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    registry->RegisterView(AnnouncementPageName<Kind>(), [] { return boost::make_shared<AnnouncementPage<Kind>>(); });
    registry->RegisterView(AnnouncementContentName<Kind>(),
                           [] { return boost::make_shared<AnnouncementContent<Kind>>(); });
    return true;
}

const bool registered = RegisterKind<Announcement::Notice>() && RegisterKind<Announcement::Promo>();

}  // namespace

template <class Kind>
AnnouncementPage<Kind>::AnnouncementPage()
    : MarkupFrame::BaseView<MarkupFrame::FrameView, IAnnouncementPage<Kind>>(
          AnnouncementPageName<Kind>() + L".htm",
          {AnnouncementSelector<Kind>(L"notification-center"), AnnouncementSelector<Kind>(L"back")},
          MarkupFrame::ClickDispatch::EveryMatch) {}

template <class Kind>
void AnnouncementPage<Kind>::ShowContent() {
    BeforeShowContent();
    this->FindElement(ContentHolder)->Show(content_);
}

template <class Kind>
void AnnouncementPage<Kind>::SetContent(const std::wstring& address) {
    if (address == currentContent_) return;
    SetElementContent(this->FindElement(ContentHolder)->Element(), content_, address);
    currentContent_ = address;
}

template <class Kind>
void AnnouncementPage<Kind>::CreateChildren() {
    content_ = MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(AnnouncementContentName<Kind>());
}

template <class Kind>
void AnnouncementPage<Kind>::PlaceChildren() {
    this->FindElement(ContentHolder)->Add(content_);
}

template <class Kind>
AnnouncementContent<Kind>::AnnouncementContent()
    : MarkupFrame::BaseView<MarkupFrame::FrameView, IAnnouncementContent<Kind>>(
          AnnouncementContentName<Kind>() + L".htm", {}, MarkupFrame::ClickDispatch::FirstMatch) {}

template <class Kind>
void AnnouncementContent<Kind>::SetHtml(const std::wstring& markup) {
    if (markup == currentHtml_) return;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> root = document->QuerySelector(L"html"))
        root->SetHtml(markup);
    currentHtml_ = markup;
}

template <class Kind>
void AnnouncementContent<Kind>::ShowDocument(const std::wstring& address) {
    // The address comes from a web service: text, never markup.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> shown =
            this->FindElement(AnnouncementSelector<Kind>(L"address"))->Element())
        shown->SetText(address);
    if (const boost::intrusive_ptr<MarkupFrame::IElement> yes =
            this->FindElement(AnnouncementSelector<Kind>(L"yes"))->Element())
        yes->SetAttribute("url", address);
}

template <class Kind>
void AnnouncementContent<Kind>::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (element->Matches(AnnouncementSelector<Kind>(L"yes")))
        yes_(element->GetAttribute("url"));
    else if (element->Matches(AnnouncementSelector<Kind>(L"no")))
        no_();
}

template class AnnouncementPage<Announcement::Notice>;
template class AnnouncementPage<Announcement::Promo>;
template class AnnouncementContent<Announcement::Notice>;
template class AnnouncementContent<Announcement::Promo>;

}  // namespace View
}  // namespace CorvaneDesktop
