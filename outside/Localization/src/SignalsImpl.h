#pragma once

#include "Localization/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace Localization {
namespace Detail {

// boost::signals2 guards its slot list itself, so connecting and raising may happen on any threads at once.
class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection ConnectLocaleChanged(const LocaleChangedSlot& slot) override {
        return localeChanged.connect(slot);
    }

    boost::signals2::signal<void(boost::intrusive_ptr<ILocale>)> localeChanged;
};

}  // namespace Detail
}  // namespace Localization
