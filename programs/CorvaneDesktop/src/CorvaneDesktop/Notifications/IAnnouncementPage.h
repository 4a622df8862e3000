#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

// The two items the maker's web services announce, shown inside the notification center by the same pages.
namespace Announcement {
struct Notice;
struct Promo;
}  // namespace Announcement

// The outer page of a notice or promotion: two links back to the list and "#content-holder", which holds the inner
// page that stands for the item's document. For the user-interface loop's thread only.
template <class Kind>
class IAnnouncementPage {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IAnnouncementPage() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    // The inner page in front in "#content-holder".
    virtual void ShowContent() = 0;
    virtual boost::signals2::connection ConnectNotificationCenterClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    // Shows the item's document at that address, unless it shows that address already.
    virtual void SetContent(const std::wstring& address) = 0;
};

// The inner page: the item's document with its yes button (carrying the address to open in "url") and its no
// button. For the user-interface loop's thread only.
template <class Kind>
class IAnnouncementContent {
  public:
    typedef boost::function<void()> Slot;
    typedef boost::function<void(const std::wstring&)> AddressSlot;

    virtual ~IAnnouncementContent() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectYesClicked(const AddressSlot& slot) = 0;
    virtual boost::signals2::connection ConnectNoClicked(const Slot& slot) = 0;
    // Replaces the document's content with the markup, unless it is the markup given last.
    virtual void SetHtml(const std::wstring& markup) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <class Kind>
struct LoadedEvent<CorvaneDesktop::View::IAnnouncementPage<Kind>> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IAnnouncementPage<Kind>& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

template <class Kind>
struct LoadedEvent<CorvaneDesktop::View::IAnnouncementContent<Kind>> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IAnnouncementContent<Kind>& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
