#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneAntiRootkitEngine/IDirector.h"
#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneApplicationUpdater/IDirector.h"
#include "CorvaneAvcEngine/IDirector.h"
#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneDefinitionsUpdater/IDirector.h"
#include "CorvaneDefinitionsUpdaterScheduler/IDirector.h"
#include "CorvaneEmailProtection/IDirector.h"
#include "CorvaneFeedback/IDirector.h"
#include "CorvaneGamingMode/IDirector.h"
#include "CorvaneHalvenet/IDirector.h"
#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneIncompatibles/IDirector.h"
#include "CorvaneNetworkProtection/IDirector.h"
#include "CorvaneNotice/IDirector.h"
#include "CorvaneParentalControl/IDirector.h"
#include "CorvanePinCode/IDirector.h"
#include "CorvanePromo/IDirector.h"
#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneRealTimeProtection/IDirector.h"
#include "CorvaneRealTimeProtectionHistory/IDirector.h"
#include "CorvaneReset/IDirector.h"
#include "CorvaneScanner/IDirector.h"
#include "CorvaneScannerHistory/IDirector.h"
#include "CorvaneScannerScheduler/IDirector.h"
#include "CorvaneStatistics/IDirector.h"
#include "CorvaneTime/IDirector.h"
#include "CorvaneWebProtection/IDirector.h"
#include "DllHelper/Dll.h"
#include "ModuleSlot.h"
#include "Sentrivo/IDirector.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace CorvaneServiceKernel {

class Libraries;

// The kernel's module set: the loaded module libraries and one director per module. The constructor loads the
// libraries and creates every module once, in a fixed order that puts each module after the modules it
// receives; the rest of the kernel reaches a module only through its getter, which hands out a new reference,
// or an empty pointer while the module does not exist.
//
// Threads: the constructor runs alone, before any server object exists. Afterwards getters are called from any
// thread; the creation operations run again only on the thread that raises the definitions updater's signals,
// one at a time. Each slot has its own leaf lock (ModuleSlot); there is no lock over the whole set, and the
// library set is read without one since it never changes.
//
// Lifetime: every object a module library made must be gone before that library unloads, so the destructor
// empties every slot before the library set (the first member) goes. The anti-malware engine keeps a raw
// handle to the quarantine's store, so the quarantine is released only after the engine and every module that
// holds it.
class Modules {
  public:
    typedef boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> Location;

    // Loads the libraries and creates the modules. A module that cannot be created is logged and left out;
    // only an exception without boost's exception information (or an interruption) leaves, after releasing
    // what was made.
    Modules();
    ~Modules();

    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;

    boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> ApplicationUpdater() const;
    boost::intrusive_ptr<CorvaneGamingMode::IDirector> GamingMode() const;
    boost::intrusive_ptr<CorvaneReset::IDirector> Reset() const;
    boost::intrusive_ptr<CorvaneTime::IDirector> Time() const;
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> DefinitionsUpdater() const;
    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> DefinitionsUpdaterScheduler() const;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> IgnoreList() const;
    boost::intrusive_ptr<CorvaneQuarantine::IDirector> Quarantine() const;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const;
    boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> AntiRootkitEngine() const;
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> ScannerHistory() const;
    boost::intrusive_ptr<CorvaneScanner::IDirector> Scanner() const;
    boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> ScannerScheduler() const;
    boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> RealTimeProtection() const;
    boost::intrusive_ptr<CorvaneIncompatibles::IDirector> Incompatibles() const;
    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpam() const;
    boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishing() const;
    boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() const;
    boost::intrusive_ptr<CorvaneWebProtection::IDirector> WebProtection() const;
    boost::intrusive_ptr<CorvaneEmailProtection::IDirector> EmailProtection() const;
    boost::intrusive_ptr<CorvaneNetworkProtection::IDirector> NetworkProtection() const;
    boost::intrusive_ptr<CorvanePromo::IDirector> Promo() const;
    boost::intrusive_ptr<CorvaneFeedback::IDirector> Feedback() const;
    boost::intrusive_ptr<CorvaneHalvenet::IDirector> Halvenet() const;
    boost::intrusive_ptr<CorvanePinCode::IDirector> PinCode() const;
    boost::intrusive_ptr<CorvaneNotice::IDirector> Notice() const;
    boost::intrusive_ptr<CorvaneAvcEngine::IDirector> AvcEngine() const;
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> RealTimeProtectionHistory() const;
    boost::intrusive_ptr<CorvaneStatistics::IDirector> Statistics() const;
    boost::intrusive_ptr<Sentrivo::IDirector> Wsc() const;

    // Only the creation operations and the destructor fill or empty a slot.
    void SetApplicationUpdater(boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> director);
    void SetGamingMode(boost::intrusive_ptr<CorvaneGamingMode::IDirector> director);
    void SetReset(boost::intrusive_ptr<CorvaneReset::IDirector> director);
    void SetTime(boost::intrusive_ptr<CorvaneTime::IDirector> director);
    void SetDefinitionsUpdater(boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> director);
    void SetDefinitionsUpdaterScheduler(boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> director);
    void SetIgnoreList(boost::intrusive_ptr<CorvaneIgnoreList::IDirector> director);
    void SetQuarantine(boost::intrusive_ptr<CorvaneQuarantine::IDirector> director);
    void SetAntiMalwareEngine(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> director);
    void SetAntiRootkitEngine(boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> director);
    void SetScannerHistory(boost::intrusive_ptr<CorvaneScannerHistory::IDirector> director);
    void SetScanner(boost::intrusive_ptr<CorvaneScanner::IDirector> director);
    void SetScannerScheduler(boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> director);
    void SetRealTimeProtection(boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> director);
    void SetIncompatibles(boost::intrusive_ptr<CorvaneIncompatibles::IDirector> director);
    void SetAntiSpam(boost::intrusive_ptr<CorvaneAntiSpam::IDirector> director);
    void SetAntiPhishing(boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> director);
    void SetParentalControl(boost::intrusive_ptr<CorvaneParentalControl::IDirector> director);
    void SetWebProtection(boost::intrusive_ptr<CorvaneWebProtection::IDirector> director);
    void SetEmailProtection(boost::intrusive_ptr<CorvaneEmailProtection::IDirector> director);
    void SetNetworkProtection(boost::intrusive_ptr<CorvaneNetworkProtection::IDirector> director);
    void SetPromo(boost::intrusive_ptr<CorvanePromo::IDirector> director);
    void SetFeedback(boost::intrusive_ptr<CorvaneFeedback::IDirector> director);
    void SetHalvenet(boost::intrusive_ptr<CorvaneHalvenet::IDirector> director);
    void SetPinCode(boost::intrusive_ptr<CorvanePinCode::IDirector> director);
    void SetNotice(boost::intrusive_ptr<CorvaneNotice::IDirector> director);
    void SetAvcEngine(boost::intrusive_ptr<CorvaneAvcEngine::IDirector> director);
    void SetRealTimeProtectionHistory(boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> director);
    void SetStatistics(boost::intrusive_ptr<CorvaneStatistics::IDirector> director);
    void SetWsc(boost::intrusive_ptr<Sentrivo::IDirector> director);

    // Each creates its module from the library loaded at start-up and stores the director in its slot. A
    // failure with boost's exception information is logged at the module's level and leaves the slot as it
    // was; any other exception passes. Besides the constructor, only engine re-creation after a definitions
    // update calls them, for slots that are still empty; the four engines then receive the location.
    void CreateApplicationUpdater();
    void CreateGamingMode();
    void CreateReset();
    void CreateTime();
    void CreateDefinitionsUpdater();
    void CreateDefinitionsUpdaterScheduler();
    void CreateIncompatibles();
    void CreatePinCode();
    void CreateNetworkProtection();
    void CreateIgnoreList();
    void CreateQuarantine();
    void CreateAntiMalwareEngine(Location location);
    // At start: from the updater's location, else from the engine's last location when that folder exists.
    void CreateAntiMalwareEngineAtStart();
    void CreateAntiRootkitEngine();
    void CreateScannerHistory();
    void CreateHalvenet();
    void CreateScanner();
    void CreateScannerScheduler();
    void CreateAntiSpam(Location location);
    void CreateAntiPhishing(Location location);
    void CreateParentalControl();
    void CreateWebProtection();
    void CreateEmailProtection();
    void CreatePromo();
    void CreateNotice();
    void CreateRealTimeProtectionHistory();
    void CreateAvcEngine(Location location);
    void CreateFeedback();
    void CreateStatistics();
    void CreateWsc();
    void CreateRealTimeProtection();

  private:
    // The creation sequence every module shares (see Modules.cpp).
    template <class Parameters, class Director, class Fill>
    void Create(const char* function, const wchar_t* name, std::uint32_t failureLevel, const Location& loggedLocation,
                const boost::shared_ptr<DllHelper::Dll>& library, const char* createParameters,
                const char* createDirector, const Fill& fill, ModuleSlot<Director>& slot);

    // First member: released after every slot is empty.
    boost::shared_ptr<const Libraries> libraries_;

    // Slot order, PinCode last. Should the constructor fail, the slots go in reverse order, which also releases
    // the engine's holders and the engine before the quarantine.
    ModuleSlot<CorvaneApplicationUpdater::IDirector> applicationUpdater_;
    ModuleSlot<CorvaneGamingMode::IDirector> gamingMode_;
    ModuleSlot<CorvaneReset::IDirector> reset_;
    ModuleSlot<CorvaneTime::IDirector> time_;
    ModuleSlot<CorvaneDefinitionsUpdater::IDirector> definitionsUpdater_;
    ModuleSlot<CorvaneDefinitionsUpdaterScheduler::IDirector> definitionsUpdaterScheduler_;
    ModuleSlot<CorvaneIgnoreList::IDirector> ignoreList_;
    ModuleSlot<CorvaneQuarantine::IDirector> quarantine_;
    ModuleSlot<CorvaneAntiMalwareEngine::IDirector> antiMalwareEngine_;
    ModuleSlot<CorvaneAntiRootkitEngine::IDirector> antiRootkitEngine_;
    ModuleSlot<CorvaneScannerHistory::IDirector> scannerHistory_;
    ModuleSlot<CorvaneScanner::IDirector> scanner_;
    ModuleSlot<CorvaneScannerScheduler::IDirector> scannerScheduler_;
    ModuleSlot<CorvaneRealTimeProtection::IDirector> realTimeProtection_;
    ModuleSlot<CorvaneIncompatibles::IDirector> incompatibles_;
    ModuleSlot<CorvaneAntiSpam::IDirector> antiSpam_;
    ModuleSlot<CorvaneAntiPhishing::IDirector> antiPhishing_;
    ModuleSlot<CorvaneParentalControl::IDirector> parentalControl_;
    ModuleSlot<CorvaneWebProtection::IDirector> webProtection_;
    ModuleSlot<CorvaneEmailProtection::IDirector> emailProtection_;
    ModuleSlot<CorvaneNetworkProtection::IDirector> networkProtection_;
    ModuleSlot<CorvanePromo::IDirector> promo_;
    ModuleSlot<CorvaneFeedback::IDirector> feedback_;
    ModuleSlot<CorvaneHalvenet::IDirector> halvenet_;
    ModuleSlot<CorvaneNotice::IDirector> notice_;
    ModuleSlot<CorvaneAvcEngine::IDirector> avcEngine_;
    ModuleSlot<CorvaneRealTimeProtectionHistory::IDirector> realTimeProtectionHistory_;
    ModuleSlot<CorvaneStatistics::IDirector> statistics_;
    ModuleSlot<Sentrivo::IDirector> wsc_;
    ModuleSlot<CorvanePinCode::IDirector> pinCode_;
};

}  // namespace CorvaneServiceKernel
