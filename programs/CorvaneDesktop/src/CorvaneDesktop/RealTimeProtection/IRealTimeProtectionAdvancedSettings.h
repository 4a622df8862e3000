#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IRealTimeProtectionAdvancedSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionAdvancedSettingsBase() = default;
    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectChooseFileSizeClicked(const Slot& slot) = 0;
};

// The real-time protection's advanced settings: the action on a detection (a list whose entries carry the action's
// number) and seven on/off settings, each a control of its setting by name (ISettingControls), shown as the service
// reports it, and the button that chooses the size of the file size limit (in its light box). For the user-interface
// loop's thread only.
class IRealTimeProtectionAdvancedSettings : public IRealTimeProtectionAdvancedSettingsBase, public ISettingControls {
  public:
    // The control refused (`refusal`, who may) or offered again: `control` is an element's id.
    virtual void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IRealTimeProtectionAdvancedSettings> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IRealTimeProtectionAdvancedSettings& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
