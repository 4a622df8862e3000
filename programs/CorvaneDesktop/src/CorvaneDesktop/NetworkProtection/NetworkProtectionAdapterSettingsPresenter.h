#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAdapterSettings.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAddZone.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// One adapter's profile: the add-zone light box adds a zone or edits the selected one, the remove button asks
// first. No stealth mode is offered: the service applies every profile with stealth mode off, so a choice of it
// could never stick; a profile is sent with the stealth value it was read with. Every change sends a changed copy of
// the profile the view holds and shows only when the service reports ProfileChanged for that adapter. An address that
// is none, or no IPv4 address, is refused at the page with a warning and nothing sent. A remote failure ends its
// handler (one line at 4000); a refusal to this user, or of what the firewall cannot take, is told. For the
// user-interface loop's thread only; its subscriptions end with it.
class NetworkProtectionAdapterSettings
    : public MarkupFrame::Presenter<NetworkProtectionAdapterSettings, View::INetworkProtectionAdapterSettings> {
  public:
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view);
    void OnCoordinator(const boost::shared_ptr<View::INetworkProtectionCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnAddZone(const boost::shared_ptr<View::INetworkProtectionAddZone>& view);

    void RefreshProfile(const std::string& adapterName);
    void ShowWarningMessage(const std::wstring& title, const std::wstring& text,
                            View::IMessageBox::ActionType::Enum type);
    // Whether a zone at another position than the index has the text of the zone at the index, or the new text;
    // false, logged, for an index past the zones.
    static bool IsFoundAnother(const std::vector<CorvaneServiceKernel::Zone>& zones, std::uint64_t index,
                               const std::string& text);

    void AddZone();
    void EditZone();
    void RemoveZone();
    void RemoveConfirmed(View::IMessageBox::ActionType::Enum type);
    void SaveZone();
    void CancelZone();

  protected:
    void AttachEvents(const boost::shared_ptr<View::INetworkProtectionAdapterSettings>& view) override;

  private:
    void RemoveSelected();
    // True when the service took the profile.
    bool Send(const char* function, const CorvaneServiceKernel::Profile& profile);
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::INetworkProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::INetworkProtectionAddZone> addZone_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    // The add-zone box was opened for a new zone (else for the selected one).
    bool adding_ = false;
    boost::signals2::scoped_connection confirmation_;
    boost::signals2::scoped_connection save_;
    boost::signals2::scoped_connection cancel_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
