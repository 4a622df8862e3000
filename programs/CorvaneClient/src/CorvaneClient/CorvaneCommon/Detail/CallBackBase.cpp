#include "CorvaneClient/CorvaneCommon/Detail/CallBackBase.h"

#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneCommon {
namespace Detail {

CallBackBase::CallBackBase() {
    const boost::intrusive_ptr<MarkupFrame::IFactory> factory = MarkupFrame::MarkupFrameFactory::Instance()->Factory();
    if (factory) loop_ = factory->GetGuiLoop();
}

CallBackBase::~CallBackBase() = default;

void CallBackBase::ClearGuiLoop() {
    std::lock_guard<std::mutex> lock(mutex_);
    loop_.reset();
}

boost::intrusive_ptr<MarkupFrame::IGuiLoop> CallBackBase::GuiLoop() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loop_;
}

void CallBackBase::PostToGuiLoop(const boost::function<void()>& function) const {
    // The post goes through a copy of its own, taken under the lock, so the loop cannot go while it is used.
    const std::weak_ptr<int> alive = alive_;
    MarkupFrame::Detail::PostToGuiLoop(GuiLoop(), [alive, function] {
        if (alive.lock()) function();
    });
}

boost::filesystem::path PathOfText(const std::wstring& text) {
    return boost::filesystem::path(StringHelper::ToNarrow(text));
}

}  // namespace Detail
}  // namespace CorvaneCommon
