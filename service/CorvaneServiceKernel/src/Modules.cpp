#include "Modules.h"

#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneAntiPhishing/IParameters.h"
#include "CorvaneAntiRootkitEngine/IParameters.h"
#include "CorvaneAntiSpam/IParameters.h"
#include "CorvaneApplicationUpdater/IParameters.h"
#include "CorvaneAvcEngine/IParameters.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneDefinitionsUpdater/IParameters.h"
#include "CorvaneDefinitionsUpdaterScheduler/IParameters.h"
#include "CorvaneEmailProtection/IParameters.h"
#include "CorvaneFeedback/IParameters.h"
#include "CorvaneGamingMode/IParameters.h"
#include "CorvaneHalvenet/IParameters.h"
#include "CorvaneIgnoreList/IParameters.h"
#include "CorvaneIncompatibles/IParameters.h"
#include "CorvaneNetworkProtection/IParameters.h"
#include "CorvaneNotice/IParameters.h"
#include "CorvaneParentalControl/IParameters.h"
#include "CorvanePinCode/IParameters.h"
#include "CorvanePromo/IParameters.h"
#include "CorvaneQuarantine/IParameters.h"
#include "CorvaneRealTimeProtection/IParameters.h"
#include "CorvaneRealTimeProtectionHistory/IParameters.h"
#include "CorvaneReset/IParameters.h"
#include "CorvaneScanner/IParameters.h"
#include "CorvaneScannerHistory/IParameters.h"
#include "CorvaneScannerScheduler/IParameters.h"
#include "CorvaneStatistics/IParameters.h"
#include "CorvaneTime/IParameters.h"
#include "CorvaneWebProtection/IParameters.h"
#include "ExceptionHelper/Exception.h"
#include "Libraries.h"
#include "Logger/Log.h"
#include "ProductName.h"
#include "Sentrivo/IParameters.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <string>

// The definitions locations (the engine fallback at start, the definitions version) log under the kernel's name.
const wchar_t* CorvaneDefinitionsUpdater::DefinitionsLocations::LogComponent() { return L"CorvaneServiceKernel"; }

namespace CorvaneServiceKernel {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";

// A parameters object or a director that a module hands back empty would otherwise be called through a null
// pointer; it counts as that module's failure instead.
template <class Object>
void RequireObject(const boost::intrusive_ptr<Object>& object, const std::string& what) {
    if (!object) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(what));
}

void SetDisplayName(const boost::intrusive_ptr<Sentrivo::IProductParameters>& product, const std::wstring& name,
                    const char* accessor) {
    RequireObject(product, std::string(accessor) + " returned no product");
    product->DisplayName(name);
}

}  // namespace

Modules::Modules() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::Modules::Modules", Logger::LevelInfo, L"LoadLibraries");
    boost::this_thread::interruption_point();
    libraries_ = boost::make_shared<const Libraries>();

    // Each module comes after every module it receives. The engines find their current definitions themselves.
    CreateApplicationUpdater();
    CreateGamingMode();
    CreateReset();
    CreateTime();
    CreateDefinitionsUpdater();
    CreateDefinitionsUpdaterScheduler();
    CreateIncompatibles();
    CreatePinCode();
    CreateNetworkProtection();
    CreateIgnoreList();
    CreateQuarantine();
    CreateAntiMalwareEngineAtStart();
    CreateAntiRootkitEngine();
    CreateScannerHistory();
    CreateHalvenet();
    CreateScanner();
    CreateScannerScheduler();
    CreateAntiSpam(Location());
    CreateAntiPhishing(Location());
    CreateParentalControl();
    CreateWebProtection();
    CreateEmailProtection();
    CreatePromo();
    CreateNotice();
    CreateRealTimeProtectionHistory();
    CreateAvcEngine(Location());
    CreateFeedback();
    CreateStatistics();
    CreateWsc();
    CreateRealTimeProtection();
}

Modules::~Modules() {
    // Declaration order, except that the quarantine goes last: the anti-malware engine keeps a raw handle to
    // the quarantine's store, and the engine lives as long as any module that received it (the scanner, the
    // scan scheduler through the scanner, real-time protection, web and e-mail protection). Only once all of
    // them are released is the store's owner let go. The libraries unload after this body, when the first
    // member goes.
    SetApplicationUpdater(nullptr);
    SetGamingMode(nullptr);
    SetReset(nullptr);
    SetTime(nullptr);
    SetDefinitionsUpdater(nullptr);
    SetDefinitionsUpdaterScheduler(nullptr);
    SetIgnoreList(nullptr);
    SetAntiMalwareEngine(nullptr);
    SetAntiRootkitEngine(nullptr);
    SetScannerHistory(nullptr);
    SetScanner(nullptr);
    SetScannerScheduler(nullptr);
    SetRealTimeProtection(nullptr);
    SetIncompatibles(nullptr);
    SetAntiSpam(nullptr);
    SetAntiPhishing(nullptr);
    SetParentalControl(nullptr);
    SetWebProtection(nullptr);
    SetEmailProtection(nullptr);
    SetNetworkProtection(nullptr);
    SetPromo(nullptr);
    SetFeedback(nullptr);
    SetHalvenet(nullptr);
    SetPinCode(nullptr);
    SetNotice(nullptr);
    SetAvcEngine(nullptr);
    SetRealTimeProtectionHistory(nullptr);
    SetStatistics(nullptr);
    SetWsc(nullptr);
    SetQuarantine(nullptr);
}

boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> Modules::ApplicationUpdater() const {
    return applicationUpdater_.Get();
}
boost::intrusive_ptr<CorvaneGamingMode::IDirector> Modules::GamingMode() const { return gamingMode_.Get(); }
boost::intrusive_ptr<CorvaneReset::IDirector> Modules::Reset() const { return reset_.Get(); }
boost::intrusive_ptr<CorvaneTime::IDirector> Modules::Time() const { return time_.Get(); }
boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> Modules::DefinitionsUpdater() const {
    return definitionsUpdater_.Get();
}
boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> Modules::DefinitionsUpdaterScheduler() const {
    return definitionsUpdaterScheduler_.Get();
}
boost::intrusive_ptr<CorvaneIgnoreList::IDirector> Modules::IgnoreList() const { return ignoreList_.Get(); }
boost::intrusive_ptr<CorvaneQuarantine::IDirector> Modules::Quarantine() const { return quarantine_.Get(); }
boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> Modules::AntiMalwareEngine() const {
    return antiMalwareEngine_.Get();
}
boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> Modules::AntiRootkitEngine() const {
    return antiRootkitEngine_.Get();
}
boost::intrusive_ptr<CorvaneScannerHistory::IDirector> Modules::ScannerHistory() const { return scannerHistory_.Get(); }
boost::intrusive_ptr<CorvaneScanner::IDirector> Modules::Scanner() const { return scanner_.Get(); }
boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> Modules::ScannerScheduler() const {
    return scannerScheduler_.Get();
}
boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> Modules::RealTimeProtection() const {
    return realTimeProtection_.Get();
}
boost::intrusive_ptr<CorvaneIncompatibles::IDirector> Modules::Incompatibles() const { return incompatibles_.Get(); }
boost::intrusive_ptr<CorvaneAntiSpam::IDirector> Modules::AntiSpam() const { return antiSpam_.Get(); }
boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> Modules::AntiPhishing() const { return antiPhishing_.Get(); }
boost::intrusive_ptr<CorvaneParentalControl::IDirector> Modules::ParentalControl() const {
    return parentalControl_.Get();
}
boost::intrusive_ptr<CorvaneWebProtection::IDirector> Modules::WebProtection() const { return webProtection_.Get(); }
boost::intrusive_ptr<CorvaneEmailProtection::IDirector> Modules::EmailProtection() const {
    return emailProtection_.Get();
}
boost::intrusive_ptr<CorvaneNetworkProtection::IDirector> Modules::NetworkProtection() const {
    return networkProtection_.Get();
}
boost::intrusive_ptr<CorvanePromo::IDirector> Modules::Promo() const { return promo_.Get(); }
boost::intrusive_ptr<CorvaneFeedback::IDirector> Modules::Feedback() const { return feedback_.Get(); }
boost::intrusive_ptr<CorvaneHalvenet::IDirector> Modules::Halvenet() const { return halvenet_.Get(); }
boost::intrusive_ptr<CorvanePinCode::IDirector> Modules::PinCode() const { return pinCode_.Get(); }
boost::intrusive_ptr<CorvaneNotice::IDirector> Modules::Notice() const { return notice_.Get(); }
boost::intrusive_ptr<CorvaneAvcEngine::IDirector> Modules::AvcEngine() const { return avcEngine_.Get(); }
boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> Modules::RealTimeProtectionHistory() const {
    return realTimeProtectionHistory_.Get();
}
boost::intrusive_ptr<CorvaneStatistics::IDirector> Modules::Statistics() const { return statistics_.Get(); }
boost::intrusive_ptr<Sentrivo::IDirector> Modules::Wsc() const { return wsc_.Get(); }

void Modules::SetApplicationUpdater(boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> director) {
    applicationUpdater_.Set(std::move(director));
}
void Modules::SetGamingMode(boost::intrusive_ptr<CorvaneGamingMode::IDirector> director) {
    gamingMode_.Set(std::move(director));
}
void Modules::SetReset(boost::intrusive_ptr<CorvaneReset::IDirector> director) { reset_.Set(std::move(director)); }
void Modules::SetTime(boost::intrusive_ptr<CorvaneTime::IDirector> director) { time_.Set(std::move(director)); }
void Modules::SetDefinitionsUpdater(boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> director) {
    definitionsUpdater_.Set(std::move(director));
}
void Modules::SetDefinitionsUpdaterScheduler(
    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> director) {
    definitionsUpdaterScheduler_.Set(std::move(director));
}
void Modules::SetIgnoreList(boost::intrusive_ptr<CorvaneIgnoreList::IDirector> director) {
    ignoreList_.Set(std::move(director));
}
void Modules::SetQuarantine(boost::intrusive_ptr<CorvaneQuarantine::IDirector> director) {
    quarantine_.Set(std::move(director));
}
void Modules::SetAntiMalwareEngine(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> director) {
    antiMalwareEngine_.Set(std::move(director));
}
void Modules::SetAntiRootkitEngine(boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> director) {
    antiRootkitEngine_.Set(std::move(director));
}
void Modules::SetScannerHistory(boost::intrusive_ptr<CorvaneScannerHistory::IDirector> director) {
    scannerHistory_.Set(std::move(director));
}
void Modules::SetScanner(boost::intrusive_ptr<CorvaneScanner::IDirector> director) {
    scanner_.Set(std::move(director));
}
void Modules::SetScannerScheduler(boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> director) {
    scannerScheduler_.Set(std::move(director));
}
void Modules::SetRealTimeProtection(boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> director) {
    realTimeProtection_.Set(std::move(director));
}
void Modules::SetIncompatibles(boost::intrusive_ptr<CorvaneIncompatibles::IDirector> director) {
    incompatibles_.Set(std::move(director));
}
void Modules::SetAntiSpam(boost::intrusive_ptr<CorvaneAntiSpam::IDirector> director) {
    antiSpam_.Set(std::move(director));
}
void Modules::SetAntiPhishing(boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> director) {
    antiPhishing_.Set(std::move(director));
}
void Modules::SetParentalControl(boost::intrusive_ptr<CorvaneParentalControl::IDirector> director) {
    parentalControl_.Set(std::move(director));
}
void Modules::SetWebProtection(boost::intrusive_ptr<CorvaneWebProtection::IDirector> director) {
    webProtection_.Set(std::move(director));
}
void Modules::SetEmailProtection(boost::intrusive_ptr<CorvaneEmailProtection::IDirector> director) {
    emailProtection_.Set(std::move(director));
}
void Modules::SetNetworkProtection(boost::intrusive_ptr<CorvaneNetworkProtection::IDirector> director) {
    networkProtection_.Set(std::move(director));
}
void Modules::SetPromo(boost::intrusive_ptr<CorvanePromo::IDirector> director) { promo_.Set(std::move(director)); }
void Modules::SetFeedback(boost::intrusive_ptr<CorvaneFeedback::IDirector> director) {
    feedback_.Set(std::move(director));
}
void Modules::SetHalvenet(boost::intrusive_ptr<CorvaneHalvenet::IDirector> director) {
    halvenet_.Set(std::move(director));
}
void Modules::SetPinCode(boost::intrusive_ptr<CorvanePinCode::IDirector> director) {
    pinCode_.Set(std::move(director));
}
void Modules::SetNotice(boost::intrusive_ptr<CorvaneNotice::IDirector> director) { notice_.Set(std::move(director)); }
void Modules::SetAvcEngine(boost::intrusive_ptr<CorvaneAvcEngine::IDirector> director) {
    avcEngine_.Set(std::move(director));
}
void Modules::SetRealTimeProtectionHistory(boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> director) {
    realTimeProtectionHistory_.Set(std::move(director));
}
void Modules::SetStatistics(boost::intrusive_ptr<CorvaneStatistics::IDirector> director) {
    statistics_.Set(std::move(director));
}
void Modules::SetWsc(boost::intrusive_ptr<Sentrivo::IDirector> director) { wsc_.Set(std::move(director)); }

// The sequence every module shares. Its name is its first line and, prefixed with the class, the function name
// of every line; only the engines that log their location pass it as loggedLocation. Bindings are made anew on
// every call and dropped after it, so a module created late looks its entry points up again in the library
// loaded at start-up. No slot lock is held while the module runs its code: collaborators are read one getter at
// a time, and only the final store takes the module's own slot lock.
template <class Parameters, class Director, class Fill>
void Modules::Create(const char* function, const wchar_t* name, std::uint32_t failureLevel,
                     const Location& loggedLocation, const boost::shared_ptr<DllHelper::Dll>& library,
                     const char* createParameters, const char* createDirector, const Fill& fill,
                     ModuleSlot<Director>& slot) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, name);
    if (loggedLocation)
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"definitions location=" << static_cast<std::int32_t>(*loggedLocation));
    try {
        boost::intrusive_ptr<Parameters> parameters;
        {
            const DllHelper::Detail::DllFunction<boost::intrusive_ptr<Parameters>()> create(library, createParameters);
            parameters = create();
        }
        RequireObject(parameters, std::string(createParameters) + " returned no parameters");
        parameters->Logger(Logger::LoggerHolder::Instance().Get());
        fill(*parameters);

        boost::intrusive_ptr<Director> director;
        {
            // The call hands the module a reference of its own to the parameters.
            const DllHelper::Detail::DllFunction<boost::intrusive_ptr<Director>(boost::intrusive_ptr<Parameters>)>
                create(library, createDirector);
            director = create(parameters);
        }
        RequireObject(director, std::string(createDirector) + " returned no director");
        slot.Set(director);
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, failureLevel,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

void Modules::CreateApplicationUpdater() {
    Create<CorvaneApplicationUpdater::IParameters>(
        "CorvaneServiceKernel::Modules::CreateApplicationUpdater", L"CreateApplicationUpdater", Logger::LevelError,
        Location(), libraries_->ApplicationUpdater, "CreateParameters", "CreateDirector",
        [](CorvaneApplicationUpdater::IParameters&) {}, applicationUpdater_);
}

void Modules::CreateGamingMode() {
    Create<CorvaneGamingMode::IParameters>(
        "CorvaneServiceKernel::Modules::CreateGamingMode", L"CreateGamingMode", Logger::LevelError, Location(),
        libraries_->GamingMode, "CreateParameters", "CreateDirector", [](CorvaneGamingMode::IParameters&) {},
        gamingMode_);
}

void Modules::CreateReset() {
    Create<CorvaneReset::IParameters>(
        "CorvaneServiceKernel::Modules::CreateReset", L"CreateReset", Logger::LevelError, Location(), libraries_->Reset,
        "CreateParameters", "CreateDirector", [](CorvaneReset::IParameters&) {}, reset_);
}

void Modules::CreateTime() {
    Create<CorvaneTime::IParameters>(
        "CorvaneServiceKernel::Modules::CreateTime", L"CreateTime", Logger::LevelError, Location(), libraries_->Time,
        "CreateParameters", "CreateDirector", [](CorvaneTime::IParameters&) {}, time_);
}

void Modules::CreateDefinitionsUpdater() {
    Create<CorvaneDefinitionsUpdater::IParameters>(
        "CorvaneServiceKernel::Modules::CreateDefinitionsUpdater", L"CreateDefinitionsUpdater", Logger::LevelError,
        Location(), libraries_->DefinitionsUpdater, "CreateParameters", "CreateDirector",
        [](CorvaneDefinitionsUpdater::IParameters&) {}, definitionsUpdater_);
}

void Modules::CreateDefinitionsUpdaterScheduler() {
    Create<CorvaneDefinitionsUpdaterScheduler::IParameters>(
        "CorvaneServiceKernel::Modules::CreateDefinitionsUpdaterScheduler", L"CreateDefinitionsUpdaterScheduler",
        Logger::LevelError, Location(), libraries_->DefinitionsUpdaterScheduler, "CreateParameters", "CreateDirector",
        [&](CorvaneDefinitionsUpdaterScheduler::IParameters& parameters) {
            parameters.DefinitionsUpdater(DefinitionsUpdater());
        },
        definitionsUpdaterScheduler_);
}

void Modules::CreateIncompatibles() {
    Create<CorvaneIncompatibles::IParameters>(
        "CorvaneServiceKernel::Modules::CreateIncompatibles", L"CreateIncompatibles", Logger::LevelInfo, Location(),
        libraries_->Incompatibles, "CreateParameters", "CreateDirector", [](CorvaneIncompatibles::IParameters&) {},
        incompatibles_);
}

void Modules::CreatePinCode() {
    Create<CorvanePinCode::IParameters>(
        "CorvaneServiceKernel::Modules::CreatePinCode", L"CreatePinCode", Logger::LevelError, Location(),
        libraries_->PinCode, "CreateParameters", "CreateDirector", [](CorvanePinCode::IParameters&) {}, pinCode_);
}

void Modules::CreateNetworkProtection() {
    Create<CorvaneNetworkProtection::IParameters>(
        "CorvaneServiceKernel::Modules::CreateNetworkProtection", L"CreateNetworkProtection", Logger::LevelError,
        Location(), libraries_->NetworkProtection, "CreateParameters", "CreateDirector",
        [](CorvaneNetworkProtection::IParameters&) {}, networkProtection_);
}

void Modules::CreateIgnoreList() {
    Create<CorvaneIgnoreList::IParameters>(
        "CorvaneServiceKernel::Modules::CreateIgnoreList", L"CreateIgnoreList", Logger::LevelError, Location(),
        libraries_->IgnoreList, "CreateParameters", "CreateDirector", [](CorvaneIgnoreList::IParameters&) {},
        ignoreList_);
}

void Modules::CreateQuarantine() {
    Create<CorvaneQuarantine::IParameters>(
        "CorvaneServiceKernel::Modules::CreateQuarantine", L"CreateQuarantine", Logger::LevelError, Location(),
        libraries_->Quarantine, "CreateParameters", "CreateDirector", [](CorvaneQuarantine::IParameters&) {},
        quarantine_);
}

void Modules::CreateAntiMalwareEngine(Location location) {
    // The engine gets the quarantine's store handle, not the director; the director is held until the engine
    // has been created so that the handle stays valid meanwhile.
    boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine;
    Create<CorvaneAntiMalwareEngine::IParameters>(
        "CorvaneServiceKernel::Modules::CreateAntiMalwareEngine", L"CreateAntiMalwareEngine", Logger::LevelInfo,
        location, libraries_->AntiMalwareEngine, "CreateParameters", "CreateDirector",
        [&](CorvaneAntiMalwareEngine::IParameters& parameters) {
            quarantine = Quarantine();
            parameters.QuarantineHandle(quarantine ? quarantine->Handle() : nullptr);
            if (location) parameters.DefinitionsLocation(*location);
        },
        antiMalwareEngine_);
}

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
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::Modules::CreateAntiMalwareEngineAtStart",
                         Logger::LevelWarning,
                         L"couldn't create the antimalware engine from the definitions updater's location ("
                             << (hasRecorded ? static_cast<std::int32_t>(recorded) : -1)
                             << L"); trying the engine's last location=" << static_cast<std::int32_t>(last));
    CreateAntiMalwareEngine(last);
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::Modules::CreateAntiMalwareEngineAtStart",
                         AntiMalwareEngine() ? Logger::LevelInfo : Logger::LevelError,
                         (AntiMalwareEngine() ? L"antimalware engine created from its last location="
                                              : L"couldn't create the antimalware engine from its last location=")
                             << static_cast<std::int32_t>(last));
}

void Modules::CreateAntiRootkitEngine() {
    Create<CorvaneAntiRootkitEngine::IParameters>(
        "CorvaneServiceKernel::Modules::CreateAntiRootkitEngine", L"CreateAntiRootkitEngine", Logger::LevelError,
        Location(), libraries_->AntiRootkitEngine, "CreateParameters", "CreateDirector",
        [](CorvaneAntiRootkitEngine::IParameters&) {}, antiRootkitEngine_);
}

void Modules::CreateScannerHistory() {
    Create<CorvaneScannerHistory::IParameters>(
        "CorvaneServiceKernel::Modules::CreateScannerHistory", L"CreateScannerHistory", Logger::LevelError, Location(),
        libraries_->ScannerHistory, "CreateParameters", "CreateDirector", [](CorvaneScannerHistory::IParameters&) {},
        scannerHistory_);
}

void Modules::CreateHalvenet() {
    Create<CorvaneHalvenet::IParameters>(
        "CorvaneServiceKernel::Modules::CreateHalvenet", L"CreateHalvenet", Logger::LevelError, Location(),
        libraries_->Halvenet, "CreateParameters", "CreateDirector", [](CorvaneHalvenet::IParameters&) {}, halvenet_);
}

void Modules::CreateScanner() {
    Create<CorvaneScanner::IParameters>(
        "CorvaneServiceKernel::Modules::CreateScanner", L"CreateScanner", Logger::LevelInfo, Location(),
        libraries_->Scanner, "CreateParameters", "CreateDirector",
        [&](CorvaneScanner::IParameters& parameters) {
            parameters.AntiMalwareEngine(AntiMalwareEngine());
            parameters.AntiRootkitEngine(AntiRootkitEngine());
            parameters.IgnoreList(IgnoreList());
            parameters.ScannerHistory(ScannerHistory());
            parameters.Halvenet(Halvenet());
            parameters.Quarantine(Quarantine());
        },
        scanner_);
}

void Modules::CreateScannerScheduler() {
    Create<CorvaneScannerScheduler::IParameters>(
        "CorvaneServiceKernel::Modules::CreateScannerScheduler", L"CreateScannerScheduler", Logger::LevelInfo,
        Location(), libraries_->ScannerScheduler, "CreateParameters", "CreateDirector",
        [&](CorvaneScannerScheduler::IParameters& parameters) { parameters.Scanner(Scanner()); }, scannerScheduler_);
}

void Modules::CreateAntiSpam(Location location) {
    Create<CorvaneAntiSpam::IParameters>(
        "CorvaneServiceKernel::Modules::CreateAntiSpam", L"CreateAntiSpam", Logger::LevelInfo, location,
        libraries_->AntiSpam, "CreateParameters", "CreateDirector",
        [&](CorvaneAntiSpam::IParameters& parameters) {
            if (location) parameters.DefinitionsLocation(*location);
        },
        antiSpam_);
}

void Modules::CreateAntiPhishing(Location location) {
    Create<CorvaneAntiPhishing::IParameters>(
        "CorvaneServiceKernel::Modules::CreateAntiPhishing", L"CreateAntiPhishing", Logger::LevelInfo, Location(),
        libraries_->AntiPhishing, "CreateParameters", "CreateDirector",
        [&](CorvaneAntiPhishing::IParameters& parameters) {
            if (location) parameters.DefinitionsLocation(*location);
        },
        antiPhishing_);
}

void Modules::CreateParentalControl() {
    Create<CorvaneParentalControl::IParameters>(
        "CorvaneServiceKernel::Modules::CreateParentalControl", L"CreateParentalControl", Logger::LevelInfo, Location(),
        libraries_->ParentalControl, "CreateParameters", "CreateDirector", [](CorvaneParentalControl::IParameters&) {},
        parentalControl_);
}

void Modules::CreateWebProtection() {
    Create<CorvaneWebProtection::IParameters>(
        "CorvaneServiceKernel::Modules::CreateWebProtection", L"CreateWebProtection", Logger::LevelInfo, Location(),
        libraries_->WebProtection, "CreateParameters", "CreateDirector",
        [&](CorvaneWebProtection::IParameters& parameters) {
            parameters.AntiMalwareEngine(AntiMalwareEngine());
            parameters.AntiPhishing(AntiPhishing());
            parameters.ParentalControl(ParentalControl());
        },
        webProtection_);
}

void Modules::CreateEmailProtection() {
    Create<CorvaneEmailProtection::IParameters>(
        "CorvaneServiceKernel::Modules::CreateEmailProtection", L"CreateEmailProtection", Logger::LevelInfo, Location(),
        libraries_->EmailProtection, "CreateParameters", "CreateDirector",
        [&](CorvaneEmailProtection::IParameters& parameters) {
            parameters.AntiSpam(AntiSpam());
            parameters.AntiMalwareEngine(AntiMalwareEngine());
        },
        emailProtection_);
}

void Modules::CreatePromo() {
    Create<CorvanePromo::IParameters>(
        "CorvaneServiceKernel::Modules::CreatePromo", L"CreatePromo", Logger::LevelError, Location(), libraries_->Promo,
        "CreateParameters", "CreateDirector", [](CorvanePromo::IParameters&) {}, promo_);
}

void Modules::CreateNotice() {
    Create<CorvaneNotice::IParameters>(
        "CorvaneServiceKernel::Modules::CreateNotice", L"CreateNotice", Logger::LevelError, Location(),
        libraries_->Notice, "CreateParameters", "CreateDirector", [](CorvaneNotice::IParameters&) {}, notice_);
}

void Modules::CreateRealTimeProtectionHistory() {
    Create<CorvaneRealTimeProtectionHistory::IParameters>(
        "CorvaneServiceKernel::Modules::CreateRealTimeProtectionHistory", L"CreateRealTimeProtectionHistory",
        Logger::LevelError, Location(), libraries_->RealTimeProtectionHistory, "CreateParameters", "CreateDirector",
        [](CorvaneRealTimeProtectionHistory::IParameters&) {}, realTimeProtectionHistory_);
}

void Modules::CreateAvcEngine(Location location) {
    Create<CorvaneAvcEngine::IParameters>(
        "CorvaneServiceKernel::Modules::CreateAvcEngine", L"CreateAvcEngine", Logger::LevelError, location,
        libraries_->AvcEngine, "CreateParameters", "CreateDirector",
        [&](CorvaneAvcEngine::IParameters& parameters) {
            parameters.IgnoreList(IgnoreList());
            parameters.RealTimeProtectionHistory(RealTimeProtectionHistory());
            if (location) parameters.DefinitionsLocation(*location);
        },
        avcEngine_);
}

void Modules::CreateFeedback() {
    Create<CorvaneFeedback::IParameters>(
        "CorvaneServiceKernel::Modules::CreateFeedback", L"CreateFeedback", Logger::LevelError, Location(),
        libraries_->Feedback, "CreateParameters", "CreateDirector", [](CorvaneFeedback::IParameters&) {}, feedback_);
}

void Modules::CreateStatistics() {
    Create<CorvaneStatistics::IParameters>(
        "CorvaneServiceKernel::Modules::CreateStatistics", L"CreateStatistics", Logger::LevelError, Location(),
        libraries_->Statistics, "CreateParameters", "CreateDirector", [](CorvaneStatistics::IParameters&) {},
        statistics_);
}

void Modules::CreateWsc() {
    Create<Sentrivo::IParameters>(
        "CorvaneServiceKernel::Modules::CreateWsc", L"CreateWsc", Logger::LevelError, Location(), libraries_->Wsc,
        "GetParameters", "GetDirector",
        [](Sentrivo::IParameters& parameters) {
            SetDisplayName(parameters.FirewallParameters(), FirewallProductName(), "FirewallParameters");
            SetDisplayName(parameters.AntispywareParameters(), AntivirusProductName(), "AntispywareParameters");
            SetDisplayName(parameters.AntivirusParameters(), AntivirusProductName(), "AntivirusParameters");
        },
        wsc_);
}

void Modules::CreateRealTimeProtection() {
    Create<CorvaneRealTimeProtection::IParameters>(
        "CorvaneServiceKernel::Modules::CreateRealTimeProtection", L"CreateRealTimeProtection", Logger::LevelInfo,
        Location(), libraries_->RealTimeProtection, "CreateParameters", "CreateDirector",
        [&](CorvaneRealTimeProtection::IParameters& parameters) {
            parameters.AntiMalwareEngine(AntiMalwareEngine());
            parameters.IgnoreList(IgnoreList());
            parameters.RealTimeProtectionHistory(RealTimeProtectionHistory());
        },
        realTimeProtection_);
}

}  // namespace CorvaneServiceKernel
