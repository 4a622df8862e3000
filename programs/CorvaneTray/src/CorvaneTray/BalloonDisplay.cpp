/*
 * Shows a balloon through the notification server when it accepts one, and otherwise places the
 * window itself and times it on a display thread. Show picks the path; a repeated Show either
 * refreshes the notification or sets restart_ for the running thread. Hide ends both paths and
 * joins the thread, which the destructor relies on. mutex_ guards running_, while restart_ and
 * stop_ are atomics that the thread reads between its waits.
 */
#include "CorvaneTray/BalloonDisplay.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

namespace CorvaneTray {

namespace {

constexpr std::uint32_t MinimizeBox = 0x20000;
constexpr std::uint32_t ToolWindow = 0x80;
constexpr std::chrono::milliseconds CursorCheck(1000);

boost::shared_ptr<const TimeHelper::Clock>& TestClock() {
    static boost::shared_ptr<const TimeHelper::Clock> clock;
    return clock;
}

std::function<void(bool)>& TestThreads() {
    static std::function<void(bool)> running;
    return running;
}

boost::intrusive_ptr<MarkupFrame::IScreen>& TestScreen() {
    static boost::intrusive_ptr<MarkupFrame::IScreen> screen;
    return screen;
}

boost::intrusive_ptr<MarkupFrame::IScreen> Screen() {
    if (TestScreen()) return TestScreen();
    return MarkupFrame::MarkupFrameFactory::Instance()->Factory()->GetScreen();
}

// The server's shortest stay of a balloon: its display time and one cursor check.
std::int32_t ExpireTimeout(std::chrono::milliseconds displayTime) {
    // A display time of 5000 ms gives 6000, the same as the window's shortest stay in Run, which
    // waits out one cursor check even when the cursor is elsewhere.
    return static_cast<std::int32_t>((displayTime + CursorCheck).count());
}

}  // namespace

void BalloonDisplay::SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock,
                                        std::function<void(bool running)> running) {
    TestClock() = std::move(clock);
    TestThreads() = std::move(running);
}

void BalloonDisplay::SetScreenForTesting(boost::intrusive_ptr<MarkupFrame::IScreen> screen) {
    TestScreen() = std::move(screen);
}

// The mirror is built from the member window_, since the parameter has been moved from by then;
// this needs window_ to stay declared before mirror_. Clock, thread hook and screen are taken here
// once, so a later test setter does not reach an existing display.
BalloonDisplay::BalloonDisplay(boost::intrusive_ptr<MarkupFrame::IWindow> window, std::chrono::milliseconds displayTime,
                               boost::function<void(std::uint32_t reason)> onClosed)
    : window_(std::move(window)),
      displayTime_(displayTime),
      onClosed_(std::move(onClosed)),
      mirror_(window_, ExpireTimeout(displayTime), [this](std::uint32_t reason) { Closed(reason); }),
      clock_(TestClock() ? TestClock() : TimeHelper::Clock::System()),
      threadsForTesting_(TestThreads()),
      screen_(Screen()) {
    if (!window_) return;
    window_->ModifyStyle(false, MinimizeBox);
    window_->ModifyExStyle(true, ToolWindow);
}

BalloonDisplay::~BalloonDisplay() { Hide(); }

bool BalloonDisplay::Up() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mirror_.Up() || running_;
}

void BalloonDisplay::Show() {
    if (!window_) return;
    if (mirror_.Up()) {
        mirror_.Show();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) {
            // The display thread runs one more display time after the current one.
            restart_ = true;
            return;
        }
    }
    if (Notifier::Instance()->Available() && mirror_.Show()) {
        window_->Show();
        // 0 is "never" to a server: a balloon of no display time is taken down at once.
        if (displayTime_.count() == 0) {
            mirror_.Close();
            window_->Hide();
        }
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A finished thread stays joinable, and assigning to a joinable std::thread ends the process.
    // Joining under mutex_ cannot deadlock, because a thread that has cleared running_ no longer
    // takes it.
    if (thread_.joinable()) thread_.join();
    restart_ = true;
    stop_ = false;
    running_ = true;
    if (threadsForTesting_) threadsForTesting_(true);
    thread_ = std::thread([this] { Run(); });
}

void BalloonDisplay::Hide() {
    if (mirror_.Up()) {
        mirror_.Close();
        if (window_) window_->Hide();
    }
    // Set before Wake, so that the woken wait finds it; Show clears it again before it starts the
    // next thread.
    stop_ = true;
    Wake();
    if (thread_.joinable()) {
        if (window_) window_->Hide();
        thread_.join();
    }
}

void BalloonDisplay::Closed(std::uint32_t reason) {
    if (window_) window_->Hide();
    if (onClosed_) onClosed_(reason);
}

void BalloonDisplay::Wait(std::chrono::milliseconds duration) {
    if (duration.count() < 0) duration = std::chrono::milliseconds(0);
    boost::unique_lock<boost::mutex> lock(waitMutex_);
    // The deadline is fixed once, so an early wake only repeats the test and does not lengthen the
    // wait.
    const TimeHelper::Clock::SteadyTime deadline = clock_->Steady() + duration;
    while (!stop_ && clock_->Steady() < deadline) clock_->WaitUntil(lock, woken_, deadline);
}

void BalloonDisplay::Wake() {
    // Taken so that a waiter between its test and its wait cannot miss the change.
    { boost::lock_guard<boost::mutex> lock(waitMutex_); }
    woken_.notify_all();
}

void BalloonDisplay::Run() {
    const MarkupFrame::Rect work = screen_->WorkArea();
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    window_->GetRect(left, top, right, bottom);
    const std::int32_t width = right - left;
    const std::int32_t height = bottom - top;
    // A 300 by 100 window in a work area ending at 1920, 1040 goes to 1620, 940.
    const std::int32_t x = work.right - width;
    const std::int32_t y = work.bottom - height;
    window_->SetPosition(MarkupFrame::WindowPosition::TopMost, x, y, 0, 0,
                         MarkupFrame::WindowPosition::NoSize | MarkupFrame::WindowPosition::ShowWindow);
    for (;;) {
        // The exchange consumes the request, so several Shows during one display time add a single
        // further round.
        while (!stop_ && restart_.exchange(false)) {
            if (displayTime_.count() == 0) continue;
            Wait(displayTime_);
            bool over = false;
            do {
                if (stop_) break;
                const MarkupFrame::Point cursor = screen_->CursorPosition();
                over = x <= cursor.x && cursor.x <= x + width && y <= cursor.y && cursor.y <= work.bottom;
                Wait(CursorCheck);
            } while (over);
        }
        // The last test and the clearing of running_ share the mutex with Show, which therefore
        // either leaves its request in time or finds running_ false and starts a new thread.
        std::lock_guard<std::mutex> lock(mutex_);
        // A Show after the loop's last test still counts.
        if (!stop_ && restart_ && displayTime_.count() != 0) continue;
        running_ = false;
        break;
    }
    window_->Hide();
    if (threadsForTesting_) threadsForTesting_(false);
}

}  // namespace CorvaneTray
