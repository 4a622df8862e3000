#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneTray/Icon/ITray.h"

#include <boost/signals2/shared_connection_block.hpp>

#include <cstdint>
#include <vector>

namespace MarkupFrame {

// The icon has no page to load: its presenter attaches at once.
template <>
struct LoadedEvent<CorvaneTray::View::ITray> {
    static boost::signals2::connection Connect(CorvaneTray::View::ITray&, const boost::function<void()>& slot) {
        slot();
        return boost::signals2::connection();
    }
};

}  // namespace MarkupFrame

namespace CorvaneTray {
namespace Presenter {

// The icon shows whether the service is reachable and, while it is, the one judgement of the protection state (the
// active icon, or its attention form when something needs the user, the judgement's headline in the tooltip after
// the product's name); it opens the desktop on activation and the menu on request, and tells e-mail and web
// protection the interface language.
class Tray : public MarkupFrame::Presenter<Tray, View::ITray> {
  public:
    static void RegisterPage();

    void SetActiveState();
    void SetDisabledState();
    // The icon and the tooltip as the service tells the protection state now.
    void UpdateJudgement();
    // The director's current language to the service (nothing without a director).
    void PushCurrentLocale();
    // The service's request (the desktop changed the language): the tray's pages switch when a director is
    // there, and the service's two protections hear the id in any case.
    void OnLocaleChangeRequested(std::uint64_t id);
    // Logs "Updating service locale. id = <id>" and sends CurrentLocale to e-mail, then web protection, each when
    // its connection has a client. A failed call is logged, not thrown.
    static void UpdateServiceLocale(std::uint64_t id);

  protected:
    void AttachEvents(const boost::shared_ptr<View::ITray>& view) override;

  private:
    void AttachJudgementEvents();

    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneTray
