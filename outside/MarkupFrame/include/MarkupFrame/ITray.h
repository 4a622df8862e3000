#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IElement.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>

namespace MarkupFrame {

// The event sink of a notification-area icon, called on the loop's thread. The four notifications, in order:
// 0 the mouse moved over the icon, 1 left click, 2 left double click, 3 right click.
class CORVANE_VISIBLE ITrayEvent {
  public:
    virtual ~ITrayEvent() = default;

    virtual void MouseMove() {}
    virtual void LeftButtonClick() {}
    virtual void LeftButtonDoubleClick() {}
    virtual void RightButtonClick() {}
};

// A program's icon in the notification area. It is not shown until Show; its icon is one of the program's
// icon resources, chosen by resource id. When the icon's last holder releases it the sink is forgotten.
class CORVANE_VISIBLE ITray : public DllHelper::IDllObject {
  public:
    virtual void SetEventSink(ITrayEvent* sink) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetIcon(std::uint32_t resourceId) = 0;
    virtual void SetToolTip(const std::wstring& text) = 0;
    // Closes the menu ShowMenu opened.
    virtual void HideMenu() = 0;
    // Opens an element of a page as the icon's menu. Its items report their clicks to that page's view, and the
    // menu closes after a click.
    virtual void ShowMenu(const boost::intrusive_ptr<IElement>& menu) = 0;
    // Names an element of a page as the icon's menu without opening it: the menu a panel of the session shows
    // when the user opens it there (its items are the elements with a menu role). ShowMenu names it too.
    virtual void SetMenu(const boost::intrusive_ptr<IElement>& menu) = 0;
};

}  // namespace MarkupFrame
