/*
 * Turns SIGTERM and SIGINT into a callback posted to the GUI loop. The signals must be blocked
 * before other threads start, because threads inherit the mask and a signalfd receives only what
 * is not delivered the usual way. A thread of the object then waits on the signalfd and on an
 * eventfd that ends it.
 */
#include "CorvaneClient/CorvaneCommon/TerminationWatch.h"

#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace CorvaneCommon {
namespace {

sigset_t TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

void TerminationWatch::BlockTerminationSignals() {
    const sigset_t signals = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

TerminationWatch::TerminationWatch(boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop, boost::function<void()> onSignal)
    : stop_(::eventfd(0, EFD_CLOEXEC)) {
    const sigset_t signals = TerminationSignals();
    signals_ = ::signalfd(-1, &signals, SFD_CLOEXEC);
    thread_ = std::thread([this, loop, onSignal] {
        pollfd fds[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
        while (::poll(fds, 2, -1) >= 0 || errno == EINTR) {
            // Stop is looked at first, so a signal arriving together with it is no longer posted.
            if (fds[1].revents) return;
            if (!fds[0].revents) continue;
            signalfd_siginfo information{};
            if (::read(signals_, &information, sizeof information) != sizeof information) continue;
            MarkupFrame::Detail::PostToGuiLoop(loop, onSignal);
        }
    });
}

TerminationWatch::~TerminationWatch() {
    // Any non-zero count makes stop_ readable and wakes the poll. The join comes before the closes
    // so that the thread never polls a closed descriptor.
    const std::uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(signals_);
    ::close(stop_);
}

}  // namespace CorvaneCommon
