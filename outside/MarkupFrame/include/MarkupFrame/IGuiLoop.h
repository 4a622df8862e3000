#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace MarkupFrame {

// Work handed to the user-interface loop. Made by the program; the loop holds a reference from Post until it
// has run the action, and releases it on the loop's thread right after. An action the loop never runs is
// released when the loop ends (by the thread running the loop, or by the one that ends a loop nobody runs), or
// at once when it is posted after the end.
class CORVANE_VISIBLE IGuiLoopAction : public DllHelper::IDllObject {
  public:
    virtual void Run() = 0;
};

// The user-interface loop: one thread, the one that calls Run, runs the posted actions one at a time in the
// order they were posted, and every page event runs on that thread too. Post may be called from any thread;
// every other operation of the library is for the loop's thread only (the window geometry calls of IWindow
// excepted).
class CORVANE_VISIBLE IGuiLoop : public DllHelper::IDllObject {
  public:
    // Runs the loop on the calling thread until it ends: when the main window (the factory's first window) is
    // closed, or Quit is called. An action that throws is logged and the loop goes on. When the loop ends the
    // actions still queued are released without running, and nothing runs on it afterwards.
    virtual void Run() = 0;
    // Ends the loop (from any thread): the action running now finishes, nothing else runs.
    virtual void Quit() = 0;
    // True once the loop has ended.
    virtual bool Ended() = 0;
    // Queues an action; returns at once. After the loop has ended the action is accepted and released unrun.
    virtual void Post(boost::intrusive_ptr<IGuiLoopAction> action) = 0;
};

}  // namespace MarkupFrame
