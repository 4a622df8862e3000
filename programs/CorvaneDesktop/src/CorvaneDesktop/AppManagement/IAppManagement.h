#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"
#include "MsiHelper/Version.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

// The settings page of the program itself: language, gaming mode, the PIN lock and its retrieval e-mail, community
// threat-sharing, ignored notifications, reset, version. Gaming mode's switch is bound to its module's setting by
// name (ISettingControls, `GamingMode.Enabled`). For the user-interface loop's thread only.
class IAppManagement : public ISettingControls {
  public:
    typedef boost::function<void()> Slot;

    // The state of a switch: its module not initialized, on, off (other values change nothing).
    struct FeatureState {
        enum Enum : std::int32_t { NotInitialized = 2, Enabled = 3, Disabled = 4 };
    };

    virtual ~IAppManagement() = default;

    virtual boost::signals2::connection OnPageLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection OnInsertSecurityPinClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnChangeSecurityPinClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnEnabledSecurityPinClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnDisabledSecurityPinClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnChangeEmailClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnInsertEmailClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnManageIgnoredNotificationsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnResetAllClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnVisitHalvenetClicked(const Slot& slot) = 0;
    // The state the user asks for: the opposite of the box's as the click finds it.
    virtual boost::signals2::connection OnHalvenetSwitched(const boost::function<void(bool)>& slot) = 0;
    // The locale id of the language chosen.
    virtual boost::signals2::connection OnLocaleChanged(const boost::function<void(std::uint64_t)>& slot) = 0;

    virtual void SelectLocale(std::uint32_t id) = 0;
    virtual void HideLocale(std::uint64_t id) = 0;
    virtual void SetApplicationVersion(const MsiHelper::Version& version) = 0;
    // The community threat-sharing box, and, when the user's standing refuses the way it offers (unticking it while
    // on), who may in its line ("#app-management-halvenet-administrator-only") with the box disabled.
    virtual void SetHalvenetEnabled(bool enabled, const std::wstring& refusal = std::wstring()) = 0;
    virtual void ShowInsertSecurityPin(bool show) = 0;
    virtual void ShowChangeSecurityPin(bool show) = 0;
    virtual void ShowInsertEmail(bool show) = 0;
    virtual void ShowChangeEmail(bool show) = 0;
    virtual void EnableChangeSecurityPin(bool enable) = 0;
    virtual void EnableChangeEmail(bool enable) = 0;
    virtual void EnableInsertEmail(bool enable) = 0;
    // The address as text: it is never markup.
    virtual void SetEmail(const std::wstring& address) = 0;
    virtual void ShowEmailBlock(bool show) = 0;
    virtual void SetSecurityPinState(std::int32_t state) = 0;

    // What the service's rows let this user do here; a control for what they do not is disabled whatever else
    // would enable it, and `line` (who may) is shown beside each section that has one. All true by default.
    struct Allowed {
        bool setPin = true;
        bool changePin = true;
        bool turnPinOff = true;
        bool email = true;
        bool reset = true;
        bool All() const { return setPin && changePin && turnPinOff && email && reset; }
    };
    virtual void SetAllowed(const Allowed& allowed, const std::wstring& line) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IAppManagement> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IAppManagement& view,
                                               const boost::function<void()>& slot) {
        return view.OnPageLoaded(slot);
    }
};

}  // namespace MarkupFrame
