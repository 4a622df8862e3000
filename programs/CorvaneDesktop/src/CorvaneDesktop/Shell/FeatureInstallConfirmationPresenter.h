#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IFeatureInstallConfirmation.h"
#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"
#include "CorvaneDesktop/Shell/IPinPrompt.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The feature installation confirmation's presenter. Hooked on the not-installed elements of the dashboard and the
// protection pages, it prepares the light box those pages open (the feature's text and the updater's argument);
// OK starts the updater with that argument behind the PIN road and closes the window once it started. For the
// user-interface loop's thread only; its subscriptions end with it.
class FeatureInstallConfirmation
    : public MarkupFrame::Presenter<FeatureInstallConfirmation, View::IFeatureInstallConfirmation> {
  public:
    // The presenter under "FeatureInstallConfirmation" and its hooks under "Application", "Home",
    // "RealTimeProtection", "WebProtection", "EmailProtection", "NetworkProtection" and "PinValidation".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    // A hooked page of those that offer installations, by its place in the hooks' order.
    template <std::size_t Page>
    void OnOfferingPage(const boost::shared_ptr<View::IFeatureInstallOffers>& view);
    void OnPinValidation(const boost::shared_ptr<View::IPinPrompt>& view) { pinValidation_ = view; }

    // Sets the installation OK starts: the updater with that argument.
    void InstallComponent(const std::wstring& argument);
    void CancelInstallation();
    void ConfirmInstallation();
    void InstallAndClose();
    void UpdateShield();

    // Starts the updater program of the installed products with that argument, without waiting; a start the
    // system refuses is tried again elevated. True once it started; every outcome is logged.
    static bool StartUpdater(const std::wstring& argument);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IFeatureInstallConfirmation>& view) override;

  private:
    friend class MarkupFrame::Presenter<FeatureInstallConfirmation, View::IFeatureInstallConfirmation>;
    FeatureInstallConfirmation() = default;
    ~FeatureInstallConfirmation() override = default;

    // A preparation: the feature's text translated, and its argument.
    boost::function<void()> Prepare(View::IFeatureInstallOffers::Feature feature);

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IPinPrompt> pinValidation_;
    boost::function<bool()> pending_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // Per hooked page: the not-installed clicks connected on it.
    std::vector<std::vector<boost::signals2::scoped_connection>> pageClicks_ =
        std::vector<std::vector<boost::signals2::scoped_connection>>(5);
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
