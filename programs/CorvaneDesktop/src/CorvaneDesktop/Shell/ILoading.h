#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class ILoadingBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~ILoadingBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    // "#loading-close" was clicked.
    virtual boost::signals2::connection ConnectClose(const Slot& slot) = 0;
};

// The light box with a one-line progress text that pages open while they wait.
class ILoading : public ILoadingBase {
  public:
    // The text of "#loading-text"; before the page has loaded there is none, and nothing changes.
    virtual void SetText(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
