#pragma once

#include "HandlerGate.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstdint>

namespace CorvaneServiceKernel {

class Modules;
class RpcHandles;
struct IWscStatus;

// The kernel's orchestrator: its constructor is the kernel's whole start-up and its destructor the whole
// shut-down, each in a fixed order. It owns the module set, the remote-call servers, the connections through
// which module signals reach the kernel's own handlers, the kernel's two threads, the security-center status
// object and the stop-requested signal.
//
// Threads. The constructor and the destructor run on the thread that builds or releases the kernel, which must
// be neither a kernel nor a module thread. The kernel's own threads are the security-center registration
// thread (started first, interrupted and joined by the destructor, or by the constructor when the start-up
// fails) and the status thread (likewise). The signal handlers run on the module thread that fires the signal:
// engine re-creation on the definitions updater's worker (the only code that fills module slots after
// start-up, one handler at a time), the feature reset on the reset coordinator's worker, the security-center
// reports on whichever thread changes the protections. They pass `handlers_`, which the shut-down closes after
// cutting the connections, so no handler still runs when the modules are stopped and released.
class RpcManager {
  public:
    typedef boost::signals2::signal<void()> StopRequestedSignal;

    // Runs the start-up. Any step that raises is logged at level 5000 and ends it: what was started is stopped
    // again and ExceptionHelper::Exception leaves with the cause's text (an exception of no known kind leaves
    // unchanged).
    explicit RpcManager(boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    // Runs the shut-down; returns when every kernel and module thread has ended and every server has gone.
    ~RpcManager();

    RpcManager(const RpcManager&) = delete;
    RpcManager& operator=(const RpcManager&) = delete;

    // The host's callback runs when a program asks the service to stop, on the thread of that request.
    boost::signals2::connection ConnectStopRequested(const StopRequestedSignal::slot_type& slot);

    // Removes from the folder every direct entry created more than maxAge ago by the clock, a folder with all
    // that is below it. Nothing is ever followed through a link: the folder and every entry below it are
    // reached through descriptors of the folders above them, never by a path resolved again. A plain file
    // whose writer still holds its lock stays. Failures are logged; nothing leaves.
    static void ClearTempFiles(const TimeHelper::Clock& clock, const boost::filesystem::path& folder,
                               const boost::posix_time::time_duration& maxAge);
    // The entry's creation time, its modification time on a file system that keeps none; not-a-date-time
    // when it cannot be read. The entry itself, never what a link points to.
    static boost::posix_time::ptime CreationTime(const boost::filesystem::path& path);

    boost::shared_ptr<Modules> ModulesForTesting() const { return modules_; }
    boost::shared_ptr<RpcHandles> RpcHandlesForTesting() const { return rpcHandles_; }

  private:
    // Start-up, in this order.
    void RegisterInWsc();
    void StartTray();
    void ClearLogs();
    void ClearCrashDumps();
    void CreateModules();
    void CreateRpcs();
    void SetDependencies();
    void StartUpdatingWsc();
    void StartDefinitionsCheck();
    void DisableWindowsProtections();
    void CheckForMissingEngines();
    void StartMalwareUrlsUpdater();
    void StartActivityTracking();
    void CheckForApplicationUpdate();

    // Shut-down.
    void StopModules();
    void InterruptAndJoinThreads();
    void Disconnect();
    void Keep(boost::signals2::scoped_connection& kept, const boost::signals2::connection& connection);

    // Signal wiring and its handlers.
    void SetDefinitionsUpdaterDependencies();
    void SetResetDependencies();
    void SetRealTimeProtectionDependencies();
    void SetNetworkProtectionDependencies();
    void SetStatisticsDependencies();
    void OnComponentUpdated(std::int32_t componentType, std::int32_t location);
    void OnNoUpdate(std::int32_t componentType, std::int32_t location);
    void OnResetting();
    void OnSecurityCenterChange(bool firewall);
    void CreateMissingEngines(std::int32_t componentType, std::int32_t location, bool reload);
    void ReattachScanner();
    void ReattachScannerScheduler();
    void RebindScannerScheduler();
    void ReattachRealTimeProtection();
    void ReattachEmailProtection();
    void ReattachAvcEngine();
    void SendWebProtectionInitialized();
    void ReattachNotificationCenter();

    // Feature reset.
    void ResetFeatures();
    void ResetPinCode();
    void ResetScaner();
    void ResetScanerHistory();
    void ResetQuarantine();
    void ResetDefinitionsUpdaterScheduler();
    void ResetIgnoreList();
    void ResetScannerScheduler();
    void ResetRealTimeProtection();
    void ResetGamingMode();
    void ResetHalvenet();
    void ResetRealTimeProtectionHistory();
    void ResetWebProtection();
    void ResetNetworkProtection();
    void ResetEmailProtection();
    void ResetAvcEngine();

    // Security center.
    void RegisterInWscThread();
    void UpdateWscThread();
    bool UpdateWscRealTimeProtection();
    bool UpdateWscFirewall();
    void ReportWscProtectionOff();

    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    // Declared before everything the handlers read, so it outlives them all.
    HandlerGate handlers_;

    boost::shared_ptr<Modules> modules_;
    boost::shared_ptr<RpcHandles> rpcHandles_;

    // Assigning a new connection cuts the one held; the shut-down cuts them all first. `connectionsMutex_`
    // guards the seven: a definitions handler rewires real-time protection while the start-up may still wire.
    boost::mutex connectionsMutex_;
    boost::signals2::scoped_connection componentUpdated_;
    boost::signals2::scoped_connection noUpdate_;
    boost::signals2::scoped_connection resetting_;
    boost::signals2::scoped_connection definitionsDone_;
    boost::signals2::scoped_connection realTimeProtectionEnabled_;
    boost::signals2::scoped_connection networkProtectionEnabled_;
    boost::signals2::scoped_connection definitionsOutOfDate_;
    boost::signals2::scoped_connection statisticsMessageCreated_;

    boost::thread statusThread_;
    boost::thread registrationThread_;

    // The stop road to the host. A program may ask for the stop as soon as the servers answer, before the host
    // has taken the kernel and connected: such a request is kept and handed to the host when it connects, else
    // the service would run on after saying it stops. Shared with the application server object's slot, which
    // keeps it alive. The mutex makes the request and the connection one or the other first, never both missed.
    struct StopRoad {
        void Request();
        boost::signals2::connection Connect(const StopRequestedSignal::slot_type& slot);

        boost::mutex mutex;
        bool requested = false;  // mutex
        StopRequestedSignal signal;
    };
    const boost::shared_ptr<StopRoad> stopRoad_;
    boost::shared_ptr<IWscStatus> wscStatus_;
};

}  // namespace CorvaneServiceKernel
