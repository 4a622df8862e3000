#pragma once

#include "MarkupFrame/ITestDriver.h"

#include <boost/signals2/signal.hpp>

#include <deque>
#include <mutex>

namespace MarkupFrame {
namespace Detail {

// A window's geometry and state. mutex guards everything but closeRequest: the geometry calls come from any
// thread. closeRequest is connected and raised on the loop's thread only.
struct WindowData {
    // How many SetPosition calls a window remembers for the test driver.
    static constexpr std::size_t RememberedPositions = 4096;

    std::mutex mutex;
    // positions stays empty here; the calls are kept in positions below.
    WindowState state;
    std::deque<WindowPositionCall> positions;
    // A SetPosition that sized the window keeps the page's size attributes from applying.
    bool sized = false;
    bool isMain = false;

    boost::signals2::signal<void()> closeRequest;
};

}  // namespace Detail
}  // namespace MarkupFrame
