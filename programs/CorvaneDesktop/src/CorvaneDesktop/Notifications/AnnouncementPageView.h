#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Notifications/ElementContent.h"
#include "CorvaneDesktop/Notifications/IAnnouncementPage.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

// The outer page of a notice or promotion ("NotificationCenterNotice", "NotificationCenterPromo"): it creates its
// inner page and holds it in "#content-holder". Each link is tested on its own (a click that matched one is still
// tested against the other). For the user-interface loop's thread only.
template <class Kind>
class AnnouncementPage : public MarkupFrame::BaseView<MarkupFrame::FrameView, IAnnouncementPage<Kind>> {
  public:
    typedef typename IAnnouncementPage<Kind>::Slot Slot;

    AnnouncementPage();

    boost::signals2::connection ConnectReady(const Slot& slot) override { return this->ConnectLoaded(slot); }
    void ShowContent() override;
    boost::signals2::connection ConnectNotificationCenterClicked(const Slot& slot) override {
        return this->ConnectClicked(0, slot);
    }
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override { return this->ConnectClicked(1, slot); }
    void SetContent(const std::wstring& address) override;

    const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& Content() const { return content_; }

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;
    // Runs before the inner page is shown; does nothing here.
    virtual void BeforeShowContent() {}

  private:
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> content_;
    // The address given last.
    std::wstring currentContent_;
};

// The inner page ("NotificationCenterNoticeContent", "NotificationCenterPromoContent"): it stands for the document
// at the item's address, showing the address and offering it through its yes button's "url". Its yes button raises
// the yes event with that "url", its no button the no event; buttons of the other kind raise nothing. For the
// user-interface loop's thread only.
template <class Kind>
class AnnouncementContent : public MarkupFrame::BaseView<MarkupFrame::FrameView, IAnnouncementContent<Kind>>,
                            public IContentDocument {
  public:
    typedef typename IAnnouncementContent<Kind>::Slot Slot;
    typedef typename IAnnouncementContent<Kind>::AddressSlot AddressSlot;

    AnnouncementContent();

    boost::signals2::connection ConnectReady(const Slot& slot) override { return this->ConnectLoaded(slot); }
    boost::signals2::connection ConnectYesClicked(const AddressSlot& slot) override { return yes_.connect(slot); }
    boost::signals2::connection ConnectNoClicked(const Slot& slot) override { return no_.connect(slot); }
    void SetHtml(const std::wstring& markup) override;

    void ShowDocument(const std::wstring& address) override;
    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    boost::signals2::signal<void(const std::wstring&)> yes_;
    boost::signals2::signal<void()> no_;
    // The markup given last.
    std::wstring currentHtml_;
};

}  // namespace View
}  // namespace CorvaneDesktop
