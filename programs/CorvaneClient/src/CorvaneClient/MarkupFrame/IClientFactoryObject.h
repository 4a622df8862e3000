#pragma once

#include "MarkupFrame/IFactory.h"
#include "MarkupFrame/IFrame.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace MarkupFrame {

// A page the page registry made by name: a view that owns its page frame (or window) and turns its page's events
// into signals. Its holders use it through its page's view interface (a dynamic cast).
class IClientFactoryObject {
  public:
    virtual ~IClientFactoryObject() = default;

    // Makes the page's frame (or window), loads its page file and creates its child pages.
    virtual void Initialise(boost::intrusive_ptr<IFactory> factory) = 0;
    // The slot runs once, when the page object is destroyed.
    virtual boost::signals2::connection ConnectDestroyed(const boost::function<void()>& slot) = 0;
    // The page's frame, to be held by another page's element; empty for a window page or before Initialise.
    virtual boost::intrusive_ptr<IFrame> GetFrame() = 0;
};

}  // namespace MarkupFrame
