#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/ParentalControl/IManageParentalControl.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlExcludes.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The manage page: the preset the page that opened it chose (the view keeps its id), shown again when the service
// reports that preset updated and when the language changes; category and name changes sent for it, shown once the
// service reports them; a rename through the preset name box (scenario Rename only), refused while another preset
// has that exact name. A failed call ends its step, logged at 4000; a refused change is told to the user. For the
// user-interface loop's thread only; its subscriptions end with it.
class ManageParentalControl : public MarkupFrame::Presenter<ManageParentalControl, View::IManageParentalControl> {
  public:
    // The creator under "ManageParentalControl", then the hooks under "WebProtectionCoordinator",
    // "ParentalControlExcludes", "Application" and "ParentalControlPresetName".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::IWebProtectionCoordinator>& view) { coordinator_ = view; }
    void OnExcludes(const boost::shared_ptr<View::IParentalControlExcludes>& view) { excludes_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnPresetName(const boost::shared_ptr<View::IParentalControlPresetName>& view);

    // Shows the view's preset again as the service has it.
    void Update();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IManageParentalControl>& view) override;

  private:
    void ShowSectionPage(void (View::IWebProtectionCoordinator::*show)());
    void UpdateCategories(const CorvaneServiceKernel::CategoryMap& categories);
    void ChangeName();
    void ShowExclusionList();
    void SubmitName(View::IParentalControlPresetName::Scenario::Enum scenario);
    bool IsNameUnique(const std::wstring& name);
    void PresetUpdated(const std::wstring& presetId);
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IWebProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IParentalControlExcludes> excludes_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IParentalControlPresetName> presetName_;
    boost::signals2::scoped_connection submitted_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
