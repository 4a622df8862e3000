#pragma once

#include "CorvaneApplicationUpdater/IComponents.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneApplicationUpdater {

// The application updater's signal. Handlers run on the check thread, in the order they were connected.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired after a check that found components newer than the installed ones and got the update address:
    // the components (never null, at least one), the update address and whether the update is forced.
    typedef void NewVersionAvailableSignature(boost::intrusive_ptr<IComponents> components, std::wstring url,
                                              bool force);
    virtual boost::signals2::connection NewVersionAvailable(
        const boost::function<NewVersionAvailableSignature>& handler) = 0;
};

}  // namespace CorvaneApplicationUpdater
