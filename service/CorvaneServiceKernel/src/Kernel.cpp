// The kernel library's two entry points, bound by name by the host.

#include "CorvaneServiceKernel/IKernel.h"
#include "DllHelper/DllObject.h"
#include "KernelImpl.h"
#include "Logger/LoggerHolder.h"

// The host hands its logger over before it creates the kernel; the library keeps only a weak reference.
CORVANE_EXPORT void SetKernelLogger(boost::shared_ptr<Logger::ILogger> logger) {
    Logger::LoggerHolder::Instance().Set(logger);
}

// The only reference is the caller's; releasing it shuts the kernel down. A failed start-up leaves with its
// cause and no kernel.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneServiceKernel::IKernel> CreateKernel() {
    return DllHelper::Create<CorvaneServiceKernel::Detail::KernelImpl<CorvaneServiceKernel::IKernel>>();
}
