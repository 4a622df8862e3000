#pragma once

#include "CorvaneAntiSpam/ProtectionLevel.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneAntiSpam {

// The anti-spam engine's signals. Each operation connects the handler at the back of its signal and returns the
// connection. Handlers run on the thread that made the change.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired with the level that was set (never the engine's own number) once it has been applied and stored.
    virtual boost::signals2::connection AggresivityLevelChanged(
        const boost::function<void(ProtectionLevel::Enum level)>& handler) = 0;
};

}  // namespace CorvaneAntiSpam
