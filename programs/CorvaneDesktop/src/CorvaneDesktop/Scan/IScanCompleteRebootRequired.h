#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IScanCompleteRebootRequiredBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanCompleteRebootRequiredBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRebootLater(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRebootNow(const Slot& slot) = 0;
};

// The light box asking for a restart after a scan: reboot now or later.
class IScanCompleteRebootRequired : public IScanCompleteRebootRequiredBase {};

}  // namespace View
}  // namespace CorvaneDesktop
