#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IResetConfirmationBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IResetConfirmationBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCloseClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnResetClicked(const Slot& slot) = 0;
};

// The light box asking the user to confirm a reset of every setting.
class IResetConfirmation : public IResetConfirmationBase {};

}  // namespace View
}  // namespace CorvaneDesktop
