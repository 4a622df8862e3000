#pragma once

#include "CorvaneClient/MarkupFrame/PageView.h"
#include "MarkupFrame/IWindow.h"

namespace MarkupFrame {

// The base of the views that are top-level windows rather than frames embedded in another page: it owns the
// window object.
class Window : public Detail::PageView<IWindow, &IFactory::CreateWindow> {
  public:
    // A window is no frame another page could hold.
    boost::intrusive_ptr<IFrame> GetFrame() override { return nullptr; }
    boost::intrusive_ptr<IWindow> GetWindow() { return Shown(); }
};

}  // namespace MarkupFrame
