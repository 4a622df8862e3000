#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class INoDefinitionsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~INoDefinitionsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCloseClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnRetryClicked(const Slot& slot) = 0;
};

// The light box following a definitions download.
class INoDefinitions : public INoDefinitionsBase {
  public:
    enum State : std::int32_t { InProgress = 0, Success = 1, Error = 2 };

    // Shows the section of the state and hides the others; another value hides all three.
    virtual void SetState(std::int32_t state) = 0;
    // The progress element takes the percentage's whole part.
    virtual void SetProgress(double percent) = 0;
    virtual void SetText(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
