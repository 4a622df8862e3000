#pragma once

#include "MarkupFrame/IGuiLoop.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include <thread>

namespace CorvaneCommon {

// SIGTERM and SIGINT end a user program by its usual way out: each posts the given work to the loop. The signals
// must be blocked in every thread (BlockTerminationSignals, first thing in the main routine, before any thread
// starts); they are read here from a signalfd.
//
// Threads: one thread, started by the constructor and joined by the destructor (woken by an eventfd); it only
// posts to the loop it was handed.
class TerminationWatch {
  public:
    TerminationWatch(boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop, boost::function<void()> onSignal);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    static void BlockTerminationSignals();

  private:
    int stop_;
    int signals_ = -1;
    std::thread thread_;
};

}  // namespace CorvaneCommon
