#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class INoInternetConnectionBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INoInternetConnectionBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    // "#no-internet-connection-close" was clicked.
    virtual boost::signals2::connection ConnectClose(const Slot& slot) = 0;
};

// The light box telling the user that an action needs an internet connection.
class INoInternetConnection : public INoInternetConnectionBase {};

}  // namespace View
}  // namespace CorvaneDesktop
