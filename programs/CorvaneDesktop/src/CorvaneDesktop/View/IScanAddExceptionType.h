#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IScanAddExceptionTypeBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanAddExceptionTypeBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
};

// The light box in which the user types a file extension to exclude from scans.
class IScanAddExceptionType : public IScanAddExceptionTypeBase {
  public:
    // Empties the input, disables the add button and marks the input valid: the box opens as new.
    virtual void Reset() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
