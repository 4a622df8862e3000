/*
 * Declares a view that is at once the sink of the icon's mouse events and the source of four
 * signals for its subscribers. An event enters through an ITrayEvent override and leaves through
 * the signal at the matching index.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/DestroyNotify.h"
#include "CorvaneTray/Icon/ITray.h"
#include "CorvaneTray/Menu/IPopupMenu.h"
#include "MarkupFrame/ITray.h"

#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include <array>

namespace CorvaneTray {
namespace View {

// Page "Tray": the page model's icon object, whose sink it is.
class Tray : public MarkupFrame::DestroyNotify<MarkupFrame::IClientFactoryObject>,
             public ITray,
             public MarkupFrame::ITrayEvent {
  public:
    ~Tray() override;

    void Initialise(boost::intrusive_ptr<MarkupFrame::IFactory> factory) override;
    boost::intrusive_ptr<MarkupFrame::IFrame> GetFrame() override { return nullptr; }

    void Show() override;
    boost::signals2::connection OnTrayEvent(int notification, const Slot& slot) override;
    void ShowActiveIcon() override;
    void SetDisabledIcon() override;
    void ShowAttentionIcon() override;
    void SetPopupMenu(const boost::shared_ptr<IPopupMenu>& menu) override;
    void ShowPopupMenu() override;
    void SetToolTip(const std::wstring& text) override;

    // The indices are the numbers OnTrayEvent takes: a slot connected with 2 runs on a left double
    // click.
    void MouseMove() override { events_[0](); }
    void LeftButtonClick() override { events_[1](); }
    void LeftButtonDoubleClick() override { events_[2](); }
    void RightButtonClick() override { events_[3](); }

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> MenuElement();

    boost::intrusive_ptr<MarkupFrame::ITray> tray_;
    std::array<boost::signals2::signal<void()>, 4> events_;
    // Weak, so the icon does not keep the menu alive; once the menu is gone, ShowPopupMenu does
    // nothing.
    boost::weak_ptr<IPopupMenu> menu_;
    // Scoped, because its slot captures this: it must not run after destruction.
    boost::signals2::scoped_connection menuReady_;
};

}  // namespace View
}  // namespace CorvaneTray
