/*
 * Wraps a function object as a counted action and posts it to the loop, which runs it later
 * through Run.
 */
#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"

#include "DllHelper/DllObject.h"

#include <utility>

namespace MarkupFrame {
namespace Detail {

GuiLoopAction::GuiLoopAction(boost::function<void()> function) : function_(std::move(function)) {}

boost::intrusive_ptr<IGuiLoopAction> GuiLoopAction::Create(boost::function<void()> function) {
    return DllHelper::Create<GuiLoopAction>(std::move(function));
}

void GuiLoopAction::Run() { function_(); }

// Create takes its argument by value, so the action owns a copy and the caller's function object
// may go at once; anything it refers to must live until it runs.
void PostToGuiLoop(const boost::intrusive_ptr<IGuiLoop>& loop, const boost::function<void()>& function) {
    if (!loop) return;
    loop->Post(GuiLoopAction::Create(function));
}

}  // namespace Detail
}  // namespace MarkupFrame
