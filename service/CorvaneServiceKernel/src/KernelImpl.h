#pragma once

#include "CorvaneServiceKernel/IKernel.h"

#include <memory>

namespace RCF {
class RcfInitDeinit;
}

namespace CorvaneServiceKernel {

class RpcManager;

namespace Detail {

// The kernel object the host holds. Constructing it runs the whole start-up (the remote-call library first,
// then everything RpcManager starts) and releasing its last reference the whole shut-down, on the releasing
// thread, which must be neither a kernel nor a module thread. A start-up that fails leaves the constructor
// with the cause and nothing of the kernel running.
template <class Interface>
class KernelImpl : public Interface {
  public:
    KernelImpl();
    ~KernelImpl() override;

    KernelImpl(const KernelImpl&) = delete;
    KernelImpl& operator=(const KernelImpl&) = delete;

    boost::signals2::connection ConnectStopRequest(const IKernel::StopRequestSlot& slot) override;

  private:
    // Looks every engine product up, in a fixed order, and logs which are installed.
    void LogInstalledComponents();

    // The remote-call library stays initialised for as long as anything of the kernel runs: it is made first
    // and goes last.
    std::unique_ptr<RCF::RcfInitDeinit> rcfInitDeinit_;
    std::unique_ptr<RpcManager> rpcManager_;
};

extern template class KernelImpl<IKernel>;

}  // namespace Detail
}  // namespace CorvaneServiceKernel
