#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneServiceKernel/InstallerComponent.h"
#include "CorvaneTray/Notifier.h"
#include "CorvaneTray/PopUps/PopUpsView.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTray {
namespace Presenter {

// What the pop-up presenters share: the window made a tool window without a minimize box, shown top-most, and
// mirrored by a desktop notification that never expires while it is shown (Hide closes it; a user's dismissal of
// the notification closes the pop-up).
template <class Concrete, class View>
class PopUpPresenter : public MarkupFrame::Presenter<Concrete, View> {
  public:
    // Shows the pop-up on top (again), with its notification's texts as the page has them now.
    void ShowPopUp();
    // Hides the pop-up and takes its notification down.
    void HidePopUp();
    // The notification's texts again, while it is up.
    void RefreshNotification();

    void Keep(const boost::signals2::connection& connection) {
        if (connection.connected()) subscriptions_.emplace_back(connection);
    }

  protected:
    ~PopUpPresenter() override = default;
    void PreparePopUp(const boost::shared_ptr<View>& view);

    std::unique_ptr<NotificationMirror> mirror_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

// The threats a cleaning run dealt with, until closed or its notification dismissed.
class ThreatsBlocked : public PopUpPresenter<ThreatsBlocked, View::IThreatsBlocked> {
  public:
    static void RegisterPage();
    void OnCleanDone(std::uint64_t reportId);
    void OnLocaleChanged();
    std::wstring ThreatsCountString() const;

  protected:
    void AttachEvents(const boost::shared_ptr<View::IThreatsBlocked>& view) override;

  private:
    std::uint64_t threatsCount_ = 0;
};

// The oldest program that waits for a firewall verdict, answered with allow or block.
class NetworkProtectionRule : public PopUpPresenter<NetworkProtectionRule, View::INetworkProtectionRule> {
  public:
    static void RegisterPage();
    void ShowPendingRule();
    void RefreshPendingRule();
    void AnswerPendingRule(bool allow);

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtectionRule>& view) override;

  private:
    // The oldest pending program's path, or nothing (none pending, no client, or a failed call).
    bool PendingRule(std::wstring& path);
};

// The address of the update offer page: the maker's site (CORVANE_MAKER_SITE) with the offer's path and query,
// each value percent-encoded.
class UpdateUrl {
  public:
    static std::wstring Url();
    // RFC 3986: unreserved characters as they are, every other byte of the UTF-8 text as %XX.
    static std::wstring Encode(const std::wstring& value);
};

// The update pop-up and its content page; a forced update starts the web installer at most once an hour.
class Update : public PopUpPresenter<Update, View::IUpdate> {
  public:
    static void RegisterPages();
    void OnContent(const boost::shared_ptr<View::IUpdateContent>& content);
    void OnStarted();
    void OnNewVersionAvailable(const std::vector<CorvaneServiceKernel::InstallerComponent>& components, bool forced);
    void ShowUpdate(const std::vector<CorvaneServiceKernel::InstallerComponent>& components);
    void StartForceUpdate();
    void OnUpdateRequest();

    // The clock of the hourly bound; empty puts the system's back.
    static void SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IUpdate>& view) override;

  private:
    boost::weak_ptr<View::IUpdateContent> content_;
    boost::signals2::scoped_connection contentAction_;
    boost::posix_time::ptime lastForcedUpdate_;
};

}  // namespace Presenter
}  // namespace CorvaneTray
