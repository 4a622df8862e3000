#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IServiceUnavailableBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IServiceUnavailableBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
};

// The light box shown alone while the program has no connection to the service.
class IServiceUnavailable : public IServiceUnavailableBase {};

}  // namespace View
}  // namespace CorvaneDesktop
