#include "InstalledComponents.h"

#include "CorvaneCommon/ComponentId.h"
#include "PlatformHelpers/MsiHelper/Product.h"

namespace CorvaneServiceKernel {

namespace {

boost::shared_ptr<MsiHelper::Product> Find(CorvaneUpdaterKernel::ComponentId::Enum component) {
    return MsiHelper::Product::FindByName(CorvaneUpdaterKernel::ComponentId::ToString(component));
}

}  // namespace

bool IsRealTimeProtectionInstalled() {
    const auto engine = Find(CorvaneUpdaterKernel::ComponentId::AntimalwareEngine);
    return engine && engine->IsFeatureInstalled(L"RealTimeProtection");
}

bool IsEmailProtectionInstalled() {
    // The second product is looked up only when the first exists.
    return Find(CorvaneUpdaterKernel::ComponentId::FirewallEngine) &&
           Find(CorvaneUpdaterKernel::ComponentId::AntispamEngine);
}

bool IsAvcEngineInstalled() { return !!Find(CorvaneUpdaterKernel::ComponentId::AvcEngine); }

}  // namespace CorvaneServiceKernel
