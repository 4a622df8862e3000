#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNotice/INotice.h"
#include "CorvaneNotice/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>

namespace CorvaneNotice {

// The notices of the maker: asks the notice service on request, keeps the current notice, remembers which
// notices were shown and dismissed, and asks its listeners every two hours to check again.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Starts a check on a thread of its own and returns at once; dropped while a check runs.
    virtual void CheckForNotice(std::int32_t product, const std::string& language) = 0;
    virtual boost::intrusive_ptr<INotice> CurrentNotice() = 0;
    virtual void SetCurrentNoticeDismissed() = 0;
    virtual bool GetCurrentNoticeDismissed() = 0;
    virtual void SetCurrentNoticeShowed() = 0;
    virtual bool GetCurrentNoticeShowed() = 0;
    // Stop ends the re-check thread and a web-service call in progress and returns at once; Join waits until
    // both have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneNotice
