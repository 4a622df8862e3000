#include "ModuleWiring.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "Logger/Log.h"
#include "ProductName.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

// The definitions locations (the engine fallback at start, the definitions version) log under the kernel's name.
const wchar_t* CorvaneDefinitionsUpdater::DefinitionsLocations::LogComponent() { return L"CorvaneServiceKernel"; }

namespace CorvaneServiceKernel {
namespace Wiring {

namespace {

void SetDisplayName(const boost::intrusive_ptr<Sentrivo::IProductParameters>& product, const std::wstring& name,
                    const char* accessor) {
    RequireObject(product, std::string(accessor) + " returned no product");
    product->DisplayName(name);
}

}  // namespace

void Receive(const Modules& modules, CorvaneDefinitionsUpdaterScheduler::IParameters& parameters,
             const Modules::Location&, Held&) {
    parameters.DefinitionsUpdater(modules.DefinitionsUpdater());
}

void Receive(const Modules& modules, CorvaneAntiMalwareEngine::IParameters& parameters,
             const Modules::Location& location, Held& held) {
    const boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine = modules.Quarantine();
    held = std::make_shared<const boost::intrusive_ptr<CorvaneQuarantine::IDirector>>(quarantine);
    parameters.QuarantineHandle(quarantine ? quarantine->Handle() : nullptr);
    if (location) parameters.DefinitionsLocation(*location);
}

void Receive(const Modules& modules, CorvaneScanner::IParameters& parameters, const Modules::Location&, Held&) {
    parameters.AntiMalwareEngine(modules.AntiMalwareEngine());
    parameters.AntiRootkitEngine(modules.AntiRootkitEngine());
    parameters.IgnoreList(modules.IgnoreList());
    parameters.ScannerHistory(modules.ScannerHistory());
    parameters.Halvenet(modules.Halvenet());
    parameters.Quarantine(modules.Quarantine());
}

void Receive(const Modules& modules, CorvaneScannerScheduler::IParameters& parameters, const Modules::Location&,
             Held&) {
    parameters.Scanner(modules.Scanner());
}

void Receive(const Modules&, CorvaneAntiSpam::IParameters& parameters, const Modules::Location& location, Held&) {
    if (location) parameters.DefinitionsLocation(*location);
}

void Receive(const Modules&, CorvaneAntiPhishing::IParameters& parameters, const Modules::Location& location, Held&) {
    if (location) parameters.DefinitionsLocation(*location);
}

void Receive(const Modules& modules, CorvaneWebProtection::IParameters& parameters, const Modules::Location&, Held&) {
    parameters.AntiMalwareEngine(modules.AntiMalwareEngine());
    parameters.AntiPhishing(modules.AntiPhishing());
    parameters.ParentalControl(modules.ParentalControl());
}

void Receive(const Modules& modules, CorvaneEmailProtection::IParameters& parameters, const Modules::Location&, Held&) {
    parameters.AntiSpam(modules.AntiSpam());
    parameters.AntiMalwareEngine(modules.AntiMalwareEngine());
}

void Receive(const Modules& modules, CorvaneAvcEngine::IParameters& parameters, const Modules::Location& location,
             Held&) {
    parameters.IgnoreList(modules.IgnoreList());
    parameters.RealTimeProtectionHistory(modules.RealTimeProtectionHistory());
    if (location) parameters.DefinitionsLocation(*location);
}

void Receive(const Modules&, Sentrivo::IParameters& parameters, const Modules::Location&, Held&) {
    SetDisplayName(parameters.FirewallParameters(), FirewallProductName(), "FirewallParameters");
    SetDisplayName(parameters.AntispywareParameters(), AntivirusProductName(), "AntispywareParameters");
    SetDisplayName(parameters.AntivirusParameters(), AntivirusProductName(), "AntivirusParameters");
}

void Receive(const Modules& modules, CorvaneRealTimeProtection::IParameters& parameters, const Modules::Location&,
             Held&) {
    parameters.AntiMalwareEngine(modules.AntiMalwareEngine());
    parameters.IgnoreList(modules.IgnoreList());
    parameters.RealTimeProtectionHistory(modules.RealTimeProtectionHistory());
}

}  // namespace Wiring

// A signed but broken set recorded by the updater must not leave the service without an engine: when the engine
// cannot start from the updater's folder, the folder it last started from (which a clean-up never removes) is
// tried. Both attempts are logged.
void Modules::CreateAntiMalwareEngineAtStart() {
    namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
    const auto component = CorvaneDefinitionsUpdater::ComponentType::AntiMalware;
    CreateAntiMalwareEngine(Location());
    if (AntiMalwareEngine()) return;
    auto last = CorvaneCommon::DefinitionsLocationType::loc1;
    if (!Locations::LoadBdEngineDefsLocation(component, last)) return;
    auto recorded = CorvaneCommon::DefinitionsLocationType::loc1;
    const bool hasRecorded = Locations::LoadDefsUpdaterDefsLocation(component, recorded);
    if (hasRecorded && last == recorded) return;
    const auto folders = Locations::Get(component);
    const auto folder = folders.find(last);
    boost::system::error_code error;
    if (folder == folders.end() ||
        !boost::filesystem::is_directory(boost::filesystem::symlink_status(folder->second, error)))
        return;
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::Modules::CreateAntiMalwareEngineAtStart",
                         Logger::LevelWarning,
                         L"couldn't create the antimalware engine from the definitions updater's location ("
                             << (hasRecorded ? static_cast<std::int32_t>(recorded) : -1)
                             << L"); trying the engine's last location=" << static_cast<std::int32_t>(last));
    CreateAntiMalwareEngine(last);
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::Modules::CreateAntiMalwareEngineAtStart",
                         AntiMalwareEngine() ? Logger::LevelInfo : Logger::LevelError,
                         (AntiMalwareEngine() ? L"antimalware engine created from its last location="
                                              : L"couldn't create the antimalware engine from its last location=")
                             << static_cast<std::int32_t>(last));
}

}  // namespace CorvaneServiceKernel
