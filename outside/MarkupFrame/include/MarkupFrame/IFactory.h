#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IDialogResponder.h"
#include "MarkupFrame/IFrame.h"
#include "MarkupFrame/IGuiLoop.h"
#include "MarkupFrame/IResources.h"
#include "MarkupFrame/IScreen.h"
#include "MarkupFrame/ITray.h"
#include "MarkupFrame/IWindow.h"

#include <boost/intrusive_ptr.hpp>

namespace MarkupFrame {

// The library's factory (export GetFactory): one user-interface loop, one skin storage, one screen and one
// dialog responder, shared by every window, frame and icon it makes. Each GetFactory call makes an independent
// factory; a program keeps the one it took.
class CORVANE_VISIBLE IFactory : public DllHelper::IDllObject {
  public:
    // A new top-level window, hidden. The first window a factory makes is the program's main window.
    virtual boost::intrusive_ptr<IWindow> CreateWindow() = 0;
    // The screen the windows use (the factory's own until SetScreen replaces it).
    virtual boost::intrusive_ptr<IScreen> GetScreen() = 0;
    // A new, empty page frame.
    virtual boost::intrusive_ptr<IFrame> CreateFrame() = 0;
    // Replaces who answers dialogs; empty puts the factory's own responder back, which cancels every dialog.
    virtual void SetDialogResponder(boost::intrusive_ptr<IDialogResponder> responder) = 0;
    // The user-interface loop, the same on every call.
    virtual boost::intrusive_ptr<IGuiLoop> GetGuiLoop() = 0;
    // The resources (skin storage), the same on every call.
    virtual boost::intrusive_ptr<IResources> GetResources() = 0;
    // A new notification-area icon, not shown.
    virtual boost::intrusive_ptr<ITray> CreateTray() = 0;
    // Replaces the screen; empty puts the factory's own back.
    virtual void SetScreen(boost::intrusive_ptr<IScreen> screen) = 0;
    virtual boost::intrusive_ptr<IDialogResponder> GetDialogResponder() = 0;
};

}  // namespace MarkupFrame
