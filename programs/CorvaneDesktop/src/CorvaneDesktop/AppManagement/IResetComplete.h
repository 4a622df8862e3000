#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IResetCompleteBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IResetCompleteBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCloseClicked(const Slot& slot) = 0;
};

// The light box telling the user that the reset is done; it closes in every desktop program at once.
class IResetComplete : public IResetCompleteBase {};

}  // namespace View
}  // namespace CorvaneDesktop
