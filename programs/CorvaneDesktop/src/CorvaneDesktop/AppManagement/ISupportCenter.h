#pragma once

#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class ISupportCenterBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~ISupportCenterBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
};

// Page "SupportCenter": the support ticket form, its Send button and the five links to the support resources.
// Each form operation looks its element up anew and reads a missing one as empty (the subject as 1, no subject).
// For the user-interface loop's thread only.
class ISupportCenter : public ISupportCenterBase, public ISupportForm {
  public:
    virtual boost::signals2::connection ConnectViewSoftwareManualClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectViewFaqClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectIdentityProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectForumsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectViewLogFolderClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectSendClicked(const Slot& slot) = 0;

    virtual std::wstring Name() = 0;
    virtual std::wstring Email() = 0;
    virtual std::wstring Description() = 0;
    virtual bool SendLogs() = 0;
    // The chosen subject, a CorvaneFeedback::ProblemType value; 1 when none is chosen.
    virtual std::int32_t Problem() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
