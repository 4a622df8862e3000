#include "CorvaneDesktop/Notifications/AnnouncementPageView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/StackHelper.h"
#include "CorvaneDesktop/Notifications/AnnouncementKinds.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const wchar_t* const ContentHolder = L"#content-holder";

template <class AnnouncementPageKind>
bool AnnouncementPageRegisterKind() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    registry->RegisterView(AnnouncementPageName<AnnouncementPageKind>(),
                           [] { return boost::make_shared<AnnouncementPage<AnnouncementPageKind>>(); });
    registry->RegisterView(AnnouncementContentName<AnnouncementPageKind>(),
                           [] { return boost::make_shared<AnnouncementContent<AnnouncementPageKind>>(); });
    return true;
}

const bool AnnouncementPageViewRegistered =
    AnnouncementPageRegisterKind<Announcement::Notice>() && AnnouncementPageRegisterKind<Announcement::Promo>();

}  // namespace

template <class AnnouncementPageKind>
AnnouncementPage<AnnouncementPageKind>::AnnouncementPage()
    : MarkupFrame::BaseView<MarkupFrame::FrameView, IAnnouncementPage<AnnouncementPageKind>>(
          AnnouncementPageName<AnnouncementPageKind>() + L".htm",
          {AnnouncementSelector<AnnouncementPageKind>(L"notification-center"),
           AnnouncementSelector<AnnouncementPageKind>(L"back")},
          MarkupFrame::ClickDispatch::EveryMatch) {}

template <class AnnouncementPageKind>
void AnnouncementPage<AnnouncementPageKind>::ShowContent() {
    BeforeShowContent();
    this->FindElement(ContentHolder)->Show(content_);
}

template <class AnnouncementPageKind>
void AnnouncementPage<AnnouncementPageKind>::SetContent(const std::wstring& address) {
    if (address == currentContent_) return;
    SetElementContent(this->FindElement(ContentHolder)->Element(), content_, address);
    currentContent_ = address;
}

template <class AnnouncementPageKind>
void AnnouncementPage<AnnouncementPageKind>::CreateChildren() {
    content_ =
        MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(AnnouncementContentName<AnnouncementPageKind>());
}

template <class AnnouncementPageKind>
void AnnouncementPage<AnnouncementPageKind>::PlaceChildren() {
    this->FindElement(ContentHolder)->Add(content_);
}

template <class AnnouncementPageKind>
AnnouncementContent<AnnouncementPageKind>::AnnouncementContent()
    : MarkupFrame::BaseView<MarkupFrame::FrameView, IAnnouncementContent<AnnouncementPageKind>>(
          AnnouncementContentName<AnnouncementPageKind>() + L".htm", {}, MarkupFrame::ClickDispatch::FirstMatch) {}

template <class AnnouncementPageKind>
void AnnouncementContent<AnnouncementPageKind>::SetHtml(const std::wstring& markup) {
    if (markup == currentHtml_) return;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document();
    if (!document) return;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> root = document->QuerySelector(L"html"))
        root->SetHtml(markup);
    currentHtml_ = markup;
}

template <class AnnouncementPageKind>
void AnnouncementContent<AnnouncementPageKind>::ShowDocument(const std::wstring& address) {
    // The address comes from a web service: text, never markup.
    if (const boost::intrusive_ptr<MarkupFrame::IElement> shown =
            this->FindElement(AnnouncementSelector<AnnouncementPageKind>(L"address"))->Element())
        shown->SetText(address);
    if (const boost::intrusive_ptr<MarkupFrame::IElement> yes =
            this->FindElement(AnnouncementSelector<AnnouncementPageKind>(L"yes"))->Element())
        yes->SetAttribute("url", address);
}

template <class AnnouncementPageKind>
void AnnouncementContent<AnnouncementPageKind>::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    if (element->Matches(AnnouncementSelector<AnnouncementPageKind>(L"yes")))
        yes_(element->GetAttribute("url"));
    else if (element->Matches(AnnouncementSelector<AnnouncementPageKind>(L"no")))
        no_();
}

template class AnnouncementPage<Announcement::Notice>;
template class AnnouncementPage<Announcement::Promo>;
template class AnnouncementContent<Announcement::Notice>;
template class AnnouncementContent<Announcement::Promo>;

}  // namespace View
}  // namespace CorvaneDesktop
