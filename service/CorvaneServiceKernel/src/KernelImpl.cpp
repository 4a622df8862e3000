#include "KernelImpl.h"

#include "CorvaneCommon/ComponentId.h"
#include "Logger/Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "RCF/RcfInitDeinit.h"
#include "RpcManager.h"

namespace CorvaneServiceKernel {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";

boost::shared_ptr<MsiHelper::Product> FindProduct(CorvaneUpdaterKernel::ComponentId::Enum component) {
    return MsiHelper::Product::FindByName(CorvaneUpdaterKernel::ComponentId::ToString(component));
}

}  // namespace

template <class Interface>
KernelImpl<Interface>::KernelImpl() {
    const char* const function =
        "CorvaneServiceKernel::Detail::KernelImpl<struct CorvaneServiceKernel::IKernel>::KernelImpl";
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                         L"init kernel. version=" << CORVANE_KERNEL_VERSION_TEXT);
    LogInstalledComponents();
    rcfInitDeinit_ = std::make_unique<RCF::RcfInitDeinit>();
    rpcManager_ = std::make_unique<RpcManager>();
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"kernel init done");
}

template <class Interface>
KernelImpl<Interface>::~KernelImpl() {
    rpcManager_.reset();
    rcfInitDeinit_.reset();
}

template <class Interface>
boost::signals2::connection KernelImpl<Interface>::ConnectStopRequest(const IKernel::StopRequestSlot& slot) {
    return rpcManager_->ConnectStopRequested(slot);
}

template <class Interface>
void KernelImpl<Interface>::LogInstalledComponents() {
    const char* const function =
        "CorvaneServiceKernel::Detail::KernelImpl<struct CorvaneServiceKernel::IKernel>::LogInstalledComponents";
    // Every product is looked up once, in this order, whether or not the lines are written.
    const auto antiMalware = FindProduct(CorvaneUpdaterKernel::ComponentId::AntimalwareEngine);
    const bool realTimeProtection = antiMalware && antiMalware->IsFeatureInstalled(L"RealTimeProtection");
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"antimalware engine installed=" << !!antiMalware);
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"rtp engine installed=" << realTimeProtection);
    const bool antiSpam = !!FindProduct(CorvaneUpdaterKernel::ComponentId::AntispamEngine);
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"antispam engine installed=" << antiSpam);
    const bool antiPhishing = !!FindProduct(CorvaneUpdaterKernel::ComponentId::OnlineThreatsEngine);
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"antiphishing engine installed=" << antiPhishing);
    const bool avc = !!FindProduct(CorvaneUpdaterKernel::ComponentId::AvcEngine);
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"avc engine installed=" << avc);
    const bool firewall = !!FindProduct(CorvaneUpdaterKernel::ComponentId::FirewallEngine);
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"firewall engine installed=" << firewall);
}

template class KernelImpl<IKernel>;

}  // namespace Detail
}  // namespace CorvaneServiceKernel
