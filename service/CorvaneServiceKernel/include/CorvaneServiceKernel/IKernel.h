#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Logger/ILogger.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/slot.hpp>

namespace CorvaneServiceKernel {

// The service kernel as its host, the service program, holds it. CreateKernel runs the whole start-up (modules,
// remote-call servers) and hands out the only reference; releasing it runs the kernel down, and the release
// returns only when every module and server has stopped.
class CORVANE_VISIBLE IKernel : public DllHelper::IDllObject {
  public:
    typedef boost::signals2::slot<void()> StopRequestSlot;

    // Connects the slot to the kernel's service-stop request, raised on the thread of the remote call that asked
    // for the stop (after a confirmed PIN, or without one); a request made before any slot was connected is
    // handed to the slot at once, on the connecting thread. The slot only records the request and returns; the
    // host disconnects it before it releases the kernel, so it is never called while the kernel goes.
    virtual boost::signals2::connection ConnectStopRequest(const StopRequestSlot& slot) = 0;
};

typedef boost::intrusive_ptr<IKernel> IKernelPtr;

// The kernel library's two entry points, bound by name by the host ("SetKernelLogger", "CreateKernel"). The
// host hands its logger over before it creates the kernel and keeps the owning reference until the kernel is
// gone; the kernel keeps only a weak one.
typedef void SetKernelLoggerFunction(boost::shared_ptr<Logger::ILogger> logger);
typedef boost::intrusive_ptr<IKernel> CreateKernelFunction();

}  // namespace CorvaneServiceKernel
