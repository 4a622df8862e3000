#pragma once

#include "MarkupFrame/IGuiLoop.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

namespace MarkupFrame {
namespace Detail {

// Work for the user-interface loop: a function object that the loop runs once on its thread. The action is
// counted across the library border and freed by this program's own code, whichever thread lets it go last.
class GuiLoopAction : public IGuiLoopAction {
  public:
    explicit GuiLoopAction(boost::function<void()> function);

    // A counted action holding the function, with its first reference.
    static boost::intrusive_ptr<IGuiLoopAction> Create(boost::function<void()> function);

    void Run() override;

  private:
    boost::function<void()> function_;
};

// Posts the function to the loop from any thread; returns at once. Without a loop the function is dropped unrun,
// and a loop that has ended releases it unrun.
void PostToGuiLoop(const boost::intrusive_ptr<IGuiLoop>& loop, const boost::function<void()>& function);

}  // namespace Detail
}  // namespace MarkupFrame
