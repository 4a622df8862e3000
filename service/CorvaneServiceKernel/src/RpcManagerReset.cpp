// The feature reset: every feature module back to its first-run state while the reset coordinator resets. A
// module that does not exist is skipped, never created for the reset. A module whose reset fails is logged, the
// others are reset all the same, and the first failure's words are thrown at the end, for the requester.

#include "CorvaneAntiSpam/IOptions.h"
#include "CorvaneAvcEngine/IOptions.h"
#include "CorvaneDefinitionsUpdaterScheduler/IOptions.h"
#include "CorvaneEmailProtection/IOptions.h"
#include "CorvaneEmailProtection/IWhiteList.h"
#include "CorvaneGamingMode/IOptions.h"
#include "CorvaneHalvenet/IOptions.h"
#include "CorvaneIgnoreList/IExcludeExtensions.h"
#include "CorvaneIgnoreList/IExcludePaths.h"
#include "CorvaneNetworkProtection/IAdapter.h"
#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "CorvaneNetworkProtection/IZone.h"
#include "CorvaneNetworkProtection/Settings.h"
#include "CorvaneRealTimeProtection/IOptions.h"
#include "CorvaneRealTimeProtection/Settings.h"
#include "CorvaneScannerHistory/IReports.h"
#include "KernelLog.h"
#include "Modules.h"
#include "RpcManager.h"

#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/thread/exceptions.hpp>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneServiceKernel {

namespace {

// Sets the settings of the table `Rows` to their defaults, each through `write(row)`, in the places `placeOf(row)`
// gives them (from 1; a row of place 0 is left alone): the order of a module's reset, which the rows' own order is
// not (each module's Settings.h says why).
template <class Rows, class PlaceOf, class Write>
void ResetInPlaces(PlaceOf placeOf, Write write) {
    std::array<std::function<void()>, CorvaneCommon::Settings::Count(Rows()) + 1> steps;
    CorvaneCommon::Settings::ForEach(Rows(), [&](auto row) {
        if (const int place = placeOf(row); place > 0)
            steps[static_cast<std::size_t>(place)] = [&write, row] { write(row); };
    });
    for (const auto& step : steps)
        if (step) step();
}

// Every setting of the table `Rows` back to its first value through `object`, in row order, each stored and announced
// as a change.
template <class Rows, class Object>
void ResetToDefaults(Object& object) {
    CorvaneCommon::Settings::ForEach(Rows(), [&object](auto row) {
        using Row = decltype(row);
        Row::Write(object, Row::DefaultValue());
    });
}

}  // namespace

void RpcManager::ResetFeatures() {
    CORVANE_KERNEL_LOG("ResetFeatures", Logger::LevelInfo, L"ResetFeatures");
    // Each module on its own: one whose reset fails keeps none of the others at their old settings.
    typedef void (RpcManager::*Reset)();
    static const std::pair<const wchar_t*, Reset> resets[] = {
        {L"PinCode", &RpcManager::ResetPinCode},
        {L"Scanner", &RpcManager::ResetScaner},
        {L"ScannerHistory", &RpcManager::ResetScanerHistory},
        {L"Quarantine", &RpcManager::ResetQuarantine},
        {L"DefinitionsUpdaterScheduler", &RpcManager::ResetDefinitionsUpdaterScheduler},
        {L"IgnoreList", &RpcManager::ResetIgnoreList},
        {L"ScannerScheduler", &RpcManager::ResetScannerScheduler},
        {L"RealTimeProtection", &RpcManager::ResetRealTimeProtection},
        {L"GamingMode", &RpcManager::ResetGamingMode},
        {L"Halvenet", &RpcManager::ResetHalvenet},
        {L"RealTimeProtectionHistory", &RpcManager::ResetRealTimeProtectionHistory},
        {L"WebProtection", &RpcManager::ResetWebProtection},
        {L"NetworkProtection", &RpcManager::ResetNetworkProtection},
        {L"EmailProtection", &RpcManager::ResetEmailProtection},
        {L"AvcEngine", &RpcManager::ResetAvcEngine},
    };
    std::string first;
    for (const auto& reset : resets) {
        try {
            (this->*reset.second)();
        } catch (const boost::thread_interrupted&) {
            throw;
        } catch (...) {
            CORVANE_KERNEL_LOG("ResetFeatures", Logger::LevelError,
                               L"Reset " << reset.first << L" failed: "
                                         << StringHelper::ToWide(boost::current_exception_diagnostic_information()));
            if (!first.empty()) continue;
            try {
                throw;
            } catch (const std::exception& error) {
                first = error.what();
            } catch (...) {
                first = "a part of the service could not be reset";
            }
        }
    }
    if (!first.empty()) throw std::runtime_error(first);
}

void RpcManager::ResetPinCode() {
    CORVANE_KERNEL_LOG("ResetPinCode", Logger::LevelInfo, L"Reset PinCode");
    if (const auto pinCode = modules_->PinCode()) pinCode->Reset();
}

void RpcManager::ResetScaner() {
    CORVANE_KERNEL_LOG("ResetScaner", Logger::LevelInfo, L"Reset Scanner");
    if (const auto scanner = modules_->Scanner()) scanner->Reset();
}

void RpcManager::ResetScanerHistory() {
    CORVANE_KERNEL_LOG("ResetScanerHistory", Logger::LevelInfo, L"Reset Scanner History");
    const auto history = modules_->ScannerHistory();
    if (!history) return;
    if (const auto reports = history->Reports()) reports->DeleteAll();
}

void RpcManager::ResetQuarantine() {
    CORVANE_KERNEL_LOG("ResetQuarantine", Logger::LevelInfo, L"Reset Quarantine");
    if (const auto quarantine = modules_->Quarantine()) quarantine->DeleteAllRecords(0);
}

void RpcManager::ResetDefinitionsUpdaterScheduler() {
    const auto scheduler = modules_->DefinitionsUpdaterScheduler();
    if (!scheduler) return;
    const auto options = scheduler->Options();
    if (!options) return;
    ResetToDefaults<CorvaneDefinitionsUpdaterScheduler::Setting::All>(*options);
}

void RpcManager::ResetIgnoreList() {
    CORVANE_KERNEL_LOG("ResetIgnoreList", Logger::LevelInfo, L"Reset Ignore List");
    const auto ignoreList = modules_->IgnoreList();
    if (!ignoreList) return;
    if (const auto extensions = ignoreList->ExcludeExtensions()) {
        if (extensions->Count() != 0) {
            if (const auto again = ignoreList->ExcludeExtensions()) again->Clear();
        }
    }
    if (const auto paths = ignoreList->ExcludePaths()) {
        if (paths->Count() != 0) {
            if (const auto again = ignoreList->ExcludePaths()) again->Clear();
        }
    }
}

void RpcManager::ResetScannerScheduler() {
    CORVANE_KERNEL_LOG("ResetScannerScheduler", Logger::LevelInfo, L"Reset Scanner Scheduler");
    if (const auto scheduler = modules_->ScannerScheduler()) scheduler->Reset();
}

void RpcManager::ResetRealTimeProtection() {
    CORVANE_KERNEL_LOG("ResetRealTimeProtection", Logger::LevelInfo, L"Reset RealTime Protection");
    const auto realTimeProtection = modules_->RealTimeProtection();
    if (!realTimeProtection) return;
    namespace Protection = CorvaneRealTimeProtection;
    // Each through the object that keeps it: the options object's settings only when the module has one.
    ResetInPlaces<Protection::Setting::All>(
        [](auto row) { return Protection::ColumnsOf<decltype(row)>().resetPlace; },
        [&realTimeProtection](auto row) {
            using Row = decltype(row);
            if constexpr (Protection::ColumnsOf<Row>().keptIn == Protection::KeptIn::Options) {
                if (const auto options = realTimeProtection->Options()) Row::Write(*options, Row::DefaultValue());
            } else {
                Row::Write(*realTimeProtection, Row::DefaultValue());
            }
        });
}

void RpcManager::ResetGamingMode() {
    CORVANE_KERNEL_LOG("ResetGamingMode", Logger::LevelInfo, L"Reset GamingMode");
    const auto gamingMode = modules_->GamingMode();
    if (!gamingMode) return;
    const auto options = gamingMode->Options();
    if (!options) return;
    ResetToDefaults<CorvaneGamingMode::Setting::All>(*options);
}

void RpcManager::ResetHalvenet() {
    CORVANE_KERNEL_LOG("ResetHalvenet", Logger::LevelInfo, L"Reset Halvenet");
    const auto halvenet = modules_->Halvenet();
    if (!halvenet) return;
    const auto options = halvenet->Options();
    if (!options) return;
    ResetToDefaults<CorvaneHalvenet::Setting::All>(*options);
}

void RpcManager::ResetRealTimeProtectionHistory() {
    CORVANE_KERNEL_LOG("ResetRealTimeProtectionHistory", Logger::LevelInfo, L"Reset RealTimeProtectionHistory");
    if (const auto history = modules_->RealTimeProtectionHistory()) history->DeleteAllRecords();
}

void RpcManager::ResetWebProtection() {
    CORVANE_KERNEL_LOG("ResetWebProtection", Logger::LevelInfo, L"Reset Web Protection");
    const auto webProtection = modules_->WebProtection();
    if (!webProtection) return;
    webProtection->ResetWebProtection();
    webProtection->ResetAdultContentDetection();
    if (const auto parentalControl = webProtection->ParentalControl()) parentalControl->Reset();
}

void RpcManager::ResetNetworkProtection() {
    CORVANE_KERNEL_LOG("ResetNetworkProtection", Logger::LevelInfo, L"Reset Network Protection");
    const auto firewall = modules_->NetworkProtection();
    if (!firewall) return;
    namespace Firewall = CorvaneNetworkProtection;
    ResetInPlaces<Firewall::Setting::All>([](auto row) { return Firewall::ColumnsOf<decltype(row)>().place; },
                                          [&firewall](auto row) {
                                              using Row = decltype(row);
                                              Row::Write(*firewall, Row::DefaultValue());
                                          });

    // From the last rule down, so the indices of the rules not yet removed stay valid.
    std::vector<boost::intrusive_ptr<CorvaneNetworkProtection::IRule>> rules;
    firewall->QueryRules(0, 0, rules);
    for (std::size_t index = rules.size(); index > 0; --index)
        firewall->RemoveRule(static_cast<std::int32_t>(index - 1));

    std::vector<boost::intrusive_ptr<CorvaneNetworkProtection::IAdapter>> adapters;
    firewall->QueryAdapters(0, 0, adapters);
    for (const auto& adapter : adapters) {
        if (!adapter) continue;
        const auto profile = firewall->Profile(adapter->Name());
        if (!profile) continue;
        profile->Zones(std::vector<boost::intrusive_ptr<CorvaneNetworkProtection::IZone>>());
        profile->Stealth(CorvaneNetworkProtection::Stealth::Disabled);
        firewall->Profile(profile);
    }
}

void RpcManager::ResetEmailProtection() {
    CORVANE_KERNEL_LOG("ResetEmailProtection", Logger::LevelInfo, L"Reset Email Protection");
    const auto emailProtection = modules_->EmailProtection();
    if (!emailProtection) return;
    if (const auto whiteList = emailProtection->WhiteList()) whiteList->Clear();
    if (const auto options = emailProtection->Options()) options->Reset();
    if (const auto antiSpam = emailProtection->AntiSpam()) {
        if (const auto options = antiSpam->Options()) options->Reset();
    }
}

void RpcManager::ResetAvcEngine() {
    CORVANE_KERNEL_LOG("ResetAvcEngine", Logger::LevelInfo, L"Reset AvcEngine");
    const auto avcEngine = modules_->AvcEngine();
    if (!avcEngine) return;
    // The switch back to its first value (on), stored and announced as a change.
    if (const auto options = avcEngine->Options()) ResetToDefaults<CorvaneAvcEngine::Setting::All>(*options);
}

}  // namespace CorvaneServiceKernel
