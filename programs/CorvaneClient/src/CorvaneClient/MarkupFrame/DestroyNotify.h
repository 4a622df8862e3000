#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"

#include <boost/signals2/signal.hpp>

namespace MarkupFrame {

// The destroyed signal of a page object. Being the first base of every view, it is destroyed last: the view's
// own members and its frame are gone when the slots (the presenters letting go of the page) run.
template <class Interface = IClientFactoryObject>
class DestroyNotify : public Interface {
  public:
    ~DestroyNotify() override { destroyed_(); }

    boost::signals2::connection ConnectDestroyed(const boost::function<void()>& slot) override {
        return destroyed_.connect(slot);
    }

  private:
    boost::signals2::signal<void()> destroyed_;
};

}  // namespace MarkupFrame
