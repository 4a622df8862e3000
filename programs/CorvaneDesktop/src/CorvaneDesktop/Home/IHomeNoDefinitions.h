#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IHomeNoDefinitionsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IHomeNoDefinitionsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    // "#home-no-definitions-start" was clicked.
    virtual boost::signals2::connection OnStartClicked(const Slot& slot) = 0;
};

// The home page shown while no definitions are installed.
class IHomeNoDefinitions : public IHomeNoDefinitionsBase {};

}  // namespace View
}  // namespace CorvaneDesktop
