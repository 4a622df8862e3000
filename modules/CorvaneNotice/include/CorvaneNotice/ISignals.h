#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNotice/INotice.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneNotice {

// The notice module's events. NoticeAvailable and NoNoticeAvailable fire on the check worker (NoNoticeAvailable
// also on the caller of SetCurrentNoticeDismissed), CheckForNoticeByScheduler on the re-check thread; no lock of
// the module is held while handlers run.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    virtual boost::signals2::connection NoticeAvailable(
        const boost::function<void(boost::intrusive_ptr<INotice>)>& handler) = 0;
    virtual boost::signals2::connection NoNoticeAvailable(const boost::function<void()>& handler) = 0;
    virtual boost::signals2::connection CheckForNoticeByScheduler(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneNotice
