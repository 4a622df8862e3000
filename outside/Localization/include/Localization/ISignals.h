#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Localization/ILocale.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace Localization {

// What the director announces.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::function<void(boost::intrusive_ptr<ILocale> locale)> LocaleChangedSlot;

    // Connects a slot at the back of the locale-changed signal and returns the connection. The signal is raised
    // once per change of the current language, after the process's global locale has been switched, on the
    // thread that made the change, with the new language.
    virtual boost::signals2::connection ConnectLocaleChanged(const LocaleChangedSlot& slot) = 0;
};

}  // namespace Localization
