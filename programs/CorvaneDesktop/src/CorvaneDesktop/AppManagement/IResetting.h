#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IResettingBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IResettingBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
};

// The light box shown while the service resets every setting.
class IResetting : public IResettingBase {};

}  // namespace View
}  // namespace CorvaneDesktop
