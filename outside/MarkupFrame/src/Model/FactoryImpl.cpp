/*
 * Answers the factory interface by passing calls to the shared state or by building a new window,
 * frame or tray icon over it. The created objects get the same state_, so they share its loop,
 * screen, responder and resources. Null given to SetScreen or SetDialogResponder brings back the
 * factory's own.
 */
#include "FactoryImpl.h"

#include "FrameImpl.h"
#include "TrayImpl.h"
#include "WindowImpl.h"

#include <utility>

namespace MarkupFrame {
namespace Detail {

boost::intrusive_ptr<IWindow> FactoryImpl::CreateWindow() { return WindowImpl::Create(state_); }

boost::intrusive_ptr<IScreen> FactoryImpl::GetScreen() { return state_->Screen(); }

boost::intrusive_ptr<IFrame> FactoryImpl::CreateFrame() { return DllHelper::Create<FrameImpl>(state_); }

void FactoryImpl::SetDialogResponder(boost::intrusive_ptr<IDialogResponder> responder) {
    state_->SetResponder(std::move(responder));
}

boost::intrusive_ptr<IGuiLoop> FactoryImpl::GetGuiLoop() { return state_->Loop(); }

boost::intrusive_ptr<IResources> FactoryImpl::GetResources() { return state_->Resources(); }

boost::intrusive_ptr<ITray> FactoryImpl::CreateTray() { return DllHelper::Create<TrayImpl>(state_); }

void FactoryImpl::SetScreen(boost::intrusive_ptr<IScreen> screen) { state_->SetScreen(std::move(screen)); }

boost::intrusive_ptr<IDialogResponder> FactoryImpl::GetDialogResponder() { return state_->Responder(); }

}  // namespace Detail
}  // namespace MarkupFrame
