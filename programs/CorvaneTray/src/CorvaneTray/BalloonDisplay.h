#pragma once

#include "CorvaneTray/Notifier.h"
#include "MarkupFrame/IScreen.h"
#include "MarkupFrame/IWindow.h"
#include "TimeHelper/Clock.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace CorvaneTray {

// Shows one balloon page for its display time. With a notification server the balloon is a desktop notification
// composed from the page (the server places, animates, stacks and times it; it expires after the display time
// plus one cursor check) and the page's window is shown in place meanwhile. Without one the window alone is
// placed in the work area's bottom-right corner, stays the display time plus cursor checks of 1000 ms while the
// cursor rests on it, and hides, on a display thread of its own whose waits are the clock's.
//
// Show, Hide and the destructor are for the loop's thread. A repeated Show while up: the server's notification is
// replaced (new texts, its expiry from now); the window alone stays one display time after the current one.
class BalloonDisplay {
  public:
    // onClosed: the server took the notification down (reason as NotificationClosed gives it); the display is
    // idle again and its window hidden by then.
    BalloonDisplay(boost::intrusive_ptr<MarkupFrame::IWindow> window, std::chrono::milliseconds displayTime,
                   boost::function<void(std::uint32_t reason)> onClosed = {});
    ~BalloonDisplay();
    BalloonDisplay(const BalloonDisplay&) = delete;
    BalloonDisplay& operator=(const BalloonDisplay&) = delete;

    void Show();
    void Hide();
    // Up: a notification shown or a display thread running.
    bool Up() const;

    // The clock and screen of every display made from now on; empty puts the system's clock and the page model's
    // screen back. `running` hears of each display thread: true before it starts, false as it ends.
    static void SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock,
                                   std::function<void(bool running)> running = {});
    static void SetScreenForTesting(boost::intrusive_ptr<MarkupFrame::IScreen> screen);

  private:
    void Run();
    // Waits on the steady clock, ending early once stop_ is set.
    void Wait(std::chrono::milliseconds duration);
    void Wake();
    void Closed(std::uint32_t reason);

    const boost::intrusive_ptr<MarkupFrame::IWindow> window_;
    const std::chrono::milliseconds displayTime_;
    boost::function<void(std::uint32_t)> onClosed_;
    NotificationMirror mirror_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const std::function<void(bool)> threadsForTesting_;
    const boost::intrusive_ptr<MarkupFrame::IScreen> screen_;

    std::thread thread_;
    mutable std::mutex mutex_;
    bool running_ = false;
    std::atomic<bool> restart_{false};
    std::atomic<bool> stop_{false};
    // What the display thread's waits wait on; Hide wakes them.
    boost::mutex waitMutex_;
    boost::condition_variable woken_;
};

}  // namespace CorvaneTray
