#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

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
    virtual boost::signals2::connection ConnectFileSizeLimitDisabledClicked(const Slot& slot) = 0;
};

// The real-time protection's advanced settings: each control of the page names its row of real-time protection's
// table (ISettingControls): the action on a detection (a list whose entries carry the action's number) and seven
// on/off settings, each shown as the service reports it. An element ending in "-enabled" is shown while its setting
// is on and turns it off; "-disabled" the reverse. The file size limit's "-disabled" is the page's own (a size is
// chosen first). For the user-interface loop's thread only.
class IRealTimeProtectionAdvancedSettings : public IRealTimeProtectionAdvancedSettingsBase, public ISettingControls {};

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
