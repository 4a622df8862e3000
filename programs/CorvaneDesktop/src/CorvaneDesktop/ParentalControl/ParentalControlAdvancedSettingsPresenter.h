#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/ParentalControl/IManageParentalControl.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlAdvancedSettings.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The parental control settings: the service's presets by display name with the current one chosen, redrawn on
// every new connection, every report about presets and every language change. Choosing a preset makes it current
// (while a PIN confirmation is pending the list shows the current one again until the service reports the change);
// Create names a new preset in the preset name box (scenario Add only), refused while a preset has that exact stored
// name; Delete asks first (question 13); Edit and a preset added anywhere open the manage page. A failed call ends
// its step, logged at 4000; a refused change is told to the user. For the user-interface loop's thread only; its
// subscriptions end with it.
class ParentalControlAdvancedSettings
    : public MarkupFrame::Presenter<ParentalControlAdvancedSettings, View::IParentalControlAdvancedSettings> {
  public:
    // The creator under "ParentalControlAdvancedSettings", then the hooks under "WebProtectionCoordinator",
    // "Application", "ManageParentalControl", "MessageBox" and "ParentalControlPresetName".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::IWebProtectionCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnManage(const boost::shared_ptr<View::IManageParentalControl>& view) { manage_ = view; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view);
    void OnPresetName(const boost::shared_ptr<View::IParentalControlPresetName>& view);

    void Update();

    // The address of the maker's page for submitting an address.
    static std::wstring SubmitUrl();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IParentalControlAdvancedSettings>& view) override;

  private:
    void ShowCurrentPreset(View::IParentalControlAdvancedSettings& view);
    void AskDelete();
    void Confirmed(View::IMessageBox::ActionType::Enum type);
    void RemoveSelected();
    void CreateNew();
    void SubmitName(View::IParentalControlPresetName::Scenario::Enum scenario);
    bool IsNameUnique(const std::wstring& name);
    void ShowWebProtection();
    void Edit();
    void OpenManagePage(const CorvaneServiceKernel::ParentalControlPreset& preset);
    void PresetAdded(const std::wstring& presetId);
    void ChoosePreset(const std::wstring& presetId);
    void OpenSubmitUrl();
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IWebProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IManageParentalControl> manage_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IParentalControlPresetName> presetName_;
    boost::signals2::scoped_connection confirmation_;
    boost::signals2::scoped_connection submitted_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
