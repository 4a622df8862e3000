#include "Libraries.h"

#include "Logger/Log.h"
#include "ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {

namespace {

// Set only by tests, before any library set is made.
boost::filesystem::path& FolderForTesting() {
    static boost::filesystem::path folder;
    return folder;
}

}  // namespace

Libraries::Libraries() {
    // Assigned in the body: the load order is not the declaration order (PinCode loads 25th, unloads first).
    ApplicationUpdater = LoadLibraryW(L"CorvaneApplicationUpdater.dll");
    GamingMode = LoadLibraryW(L"CorvaneGamingMode.dll");
    Reset = LoadLibraryW(L"CorvaneReset.dll");
    Time = LoadLibraryW(L"CorvaneTime.dll");
    DefinitionsUpdater = LoadLibraryW(L"CorvaneDefinitionsUpdater.dll");
    DefinitionsUpdaterScheduler = LoadLibraryW(L"CorvaneDefinitionsUpdaterScheduler.dll");
    IgnoreList = LoadLibraryW(L"CorvaneIgnoreList.dll");
    Quarantine = LoadLibraryW(L"CorvaneQuarantine.dll");
    AntiMalwareEngine = LoadLibraryW(L"CorvaneAntiMalwareEngine.dll");
    AntiRootkitEngine = LoadLibraryW(L"CorvaneAntiRootkitEngine.dll");
    ScannerHistory = LoadLibraryW(L"CorvaneScannerHistory.dll");
    Scanner = LoadLibraryW(L"CorvaneScanner.dll");
    ScannerScheduler = LoadLibraryW(L"CorvaneScannerScheduler.dll");
    RealTimeProtection = LoadLibraryW(L"CorvaneRealTimeProtection.dll");
    Incompatibles = LoadLibraryW(L"CorvaneIncompatibles.dll");
    AntiSpam = LoadLibraryW(L"CorvaneAntiSpam.dll");
    AntiPhishing = LoadLibraryW(L"CorvaneAntiPhishing.dll");
    ParentalControl = LoadLibraryW(L"CorvaneParentalControl.dll");
    WebProtection = LoadLibraryW(L"CorvaneWebProtection.dll");
    EmailProtection = LoadLibraryW(L"CorvaneEmailProtection.dll");
    NetworkProtection = LoadLibraryW(L"CorvaneNetworkProtection.dll");
    Promo = LoadLibraryW(L"CorvanePromo.dll");
    Feedback = LoadLibraryW(L"CorvaneFeedback.dll");
    Halvenet = LoadLibraryW(L"CorvaneHalvenet.dll");
    PinCode = LoadLibraryW(L"CorvanePinCode.dll");
    Notice = LoadLibraryW(L"CorvaneNotice.dll");
    AvcEngine = LoadLibraryW(L"CorvaneAvcEngine.dll");
    RealTimeProtectionHistory = LoadLibraryW(L"CorvaneRealTimeProtectionHistory.dll");
    Statistics = LoadLibraryW(L"CorvaneStatistics.dll");
    Wsc = LoadLibraryW(L"Sentrivo.dll");
}

boost::shared_ptr<DllHelper::Dll> Libraries::LoadLibraryW(const std::wstring& fileName) {
    boost::shared_ptr<DllHelper::Dll> library;
    try {
        // The host program's folder, not the kernel library's: the modules are installed beside the service.
        const boost::filesystem::path folder =
            FolderForTesting().empty() ? ProcessHelper::Process::Path(nullptr).parent_path() : FolderForTesting();
        library = boost::make_shared<DllHelper::Dll>(folder / StringHelper::ToNarrow(fileName));
    } catch (const boost::exception& e) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::Libraries::LoadLibraryW",
                             Logger::LevelError, StringHelper::ToWide(boost::diagnostic_information(e)));
    }
    return library;
}

void Libraries::SetFolderForTesting(const boost::filesystem::path& folder) { FolderForTesting() = folder; }

}  // namespace CorvaneServiceKernel
