#pragma once

#include "CorvaneClient/MarkupFrame/PageView.h"
#include "MarkupFrame/IFrame.h"

namespace MarkupFrame {

// The base of every page view that is embedded in another page: it owns the page's frame.
class FrameView : public Detail::PageView<IFrame, &IFactory::CreateFrame> {
  public:
    boost::intrusive_ptr<IFrame> GetFrame() override { return Shown(); }
};

}  // namespace MarkupFrame
