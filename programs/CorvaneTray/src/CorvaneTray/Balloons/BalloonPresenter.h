#pragma once

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneTray/BalloonDisplay.h"
#include "CorvaneTray/IProgram.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace CorvaneTray {
namespace Presenter {

// What every balloon presenter shares: its balloon display (made anew on each page-ready), the gaming-mode flag
// the service's state keeps (no balloon while it is on), and the handlers of the service's Close, the language
// change, the connection's Started and gaming mode's Enabled. The concrete presenter connects its own events in
// AttachBalloon's hook and shows through ShowBalloon.
template <class Concrete, class View>
class BalloonPresenter : public MarkupFrame::Presenter<Concrete, View> {
  public:
    // Takes a visible balloon down at once; nothing when none is up.
    void HideBalloon() {
        if (display_) display_->Hide();
    }
    void QueryGamingMode() {
        CorvaneCommon::ContainRemoteFailure("CorvaneTray::Presenter::BalloonPresenter::QueryGamingMode", [this] {
            if (const auto client = CorvaneCommon::GamingModeServer::Instance()->Client())
                gamingMode_.exchange(client->Enabled());
        });
    }
    void StoreGamingMode(bool on) { gamingMode_.exchange(on); }
    bool GamingMode() const { return gamingMode_.load(); }
    BalloonDisplay* Display() const { return display_.get(); }

    void Keep(const boost::signals2::connection& connection) {
        if (connection.connected()) subscriptions_.emplace_back(connection);
    }
    // A guarded slot of one of the presenter's handlers, whatever the signal's arguments.
    template <class Handler>
    auto Run(Handler handler) {
        Concrete* self = static_cast<Concrete*>(this);
        return this->Guard([self, handler](auto&&...) { (self->*handler)(); });
    }

  protected:
    ~BalloonPresenter() override = default;

    // The page-ready steps: the new display first (the old one goes after, hiding its balloon), the handlers,
    // then the window drawn without its layered style.
    void AttachBalloon(const boost::shared_ptr<View>& view, std::chrono::milliseconds displayTime) {
        if (view) {
            std::unique_ptr<BalloonDisplay> fresh = std::make_unique<BalloonDisplay>(view->Window(), displayTime);
            display_.swap(fresh);
        }
        subscriptions_.clear();
        Keep(CorvaneCommon::ApplicationServer::Instance()->CallBack()
                 ? CorvaneCommon::ApplicationServer::Instance()->CallBack()->ConnectClose(Run(&Concrete::HideBalloon))
                 : boost::signals2::connection());
        AttachOwn(view);
        if (const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector())
            if (const auto signals = director->Signals())
                Keep(signals->ConnectLocaleChanged(Run(&Concrete::OnLocaleChanged)));
        Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Run(&Concrete::QueryGamingMode)));
        if (const auto callBack = CorvaneCommon::GamingModeServer::Instance()->CallBack())
            Keep(callBack->ConnectEnabled(this->Guard([this](bool on) { StoreGamingMode(on); })));
        if (view)
            if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = view->Window())
                window->ModifyExStyle(false, 0x80000);
    }

    // The presenter's own connections, between the service's Close and the language change.
    virtual void AttachOwn(const boost::shared_ptr<View>& view) = 0;

    // The page in the language now chosen.
    void OnLocaleChanged() {
        if (const boost::shared_ptr<View> view = this->GetView()) view->Refresh();
    }

  private:
    std::unique_ptr<BalloonDisplay> display_;
    std::atomic<bool> gamingMode_{false};
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneTray
