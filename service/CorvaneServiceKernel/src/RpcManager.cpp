#include "RpcManager.h"

#include "ExceptionHelper/Exception.h"
#include "KernelLog.h"
#include "Modules.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcApplication.h"
#include "Rpc/RpcHandles.h"
#include "StringHelper/StringHelper.h"
#include "WscStatus.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace CorvaneServiceKernel {

namespace {

// A whole number from the environment, or `fallback` when the variable is unset, empty or no number.
unsigned long long Setting(const char* name, unsigned long long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || *text == '-') {
        CORVANE_KERNEL_LOG("CreateRpcs", Logger::LevelError,
                           L"The setting " << StringHelper::ToWide(name) << L" is no number; its default stays");
        return fallback;
    }
    return value;
}

// What may wait for one program on its callback connection and how long it may read nothing of it before it is
// dropped: $CORVANE_CALLBACK_QUEUE_FRAMES, $CORVANE_CALLBACK_QUEUE_BYTES and $CORVANE_CALLBACK_SEND_TIMEOUT_MS
// (0: no limit), the framework's defaults when unset.
void ApplyCallbackSettings() {
    RCF::setDefaultCallbackQueueLimits(
        static_cast<std::size_t>(Setting("CORVANE_CALLBACK_QUEUE_FRAMES", RCF::getDefaultCallbackQueueFrames())),
        static_cast<std::size_t>(Setting("CORVANE_CALLBACK_QUEUE_BYTES", RCF::getDefaultCallbackQueueBytes())));
    RCF::setDefaultCallbackSendTimeoutMs(
        static_cast<unsigned>(Setting("CORVANE_CALLBACK_SEND_TIMEOUT_MS", RCF::getDefaultCallbackSendTimeoutMs())));
}

}  // namespace

RpcManager::RpcManager(boost::shared_ptr<const TimeHelper::Clock> clock)
    : clock_(std::move(clock)), stopRoad_(boost::make_shared<StopRoad>()) {
    wscStatus_ = CreateWscStatus();
    try {
        RegisterInWsc();
        StartTray();
        ClearLogs();
        ClearCrashDumps();
        CreateModules();
        CreateRpcs();
        SetDependencies();
        StartUpdatingWsc();
        StartDefinitionsCheck();
        DisableWindowsProtections();
        CheckForMissingEngines();
        StartMalwareUrlsUpdater();
        StartActivityTracking();
        CheckForApplicationUpdate();
    } catch (...) {
        std::string text;
        bool known = true;
        try {
            throw;
        } catch (const RCF::RemoteException& failure) {
            text = failure.getErrorString();
            CORVANE_KERNEL_LOG("RpcManager", Logger::LevelFatal,
                               L"RCF::RemoteException:" << StringHelper::ToWide(text));
        } catch (const RCF::Exception& failure) {
            text = failure.getErrorString();
            CORVANE_KERNEL_LOG("RpcManager", Logger::LevelFatal, L"RCF::Exception:" << StringHelper::ToWide(text));
        } catch (const boost::exception&) {
            text = boost::current_exception_diagnostic_information();
            CORVANE_KERNEL_LOG("RpcManager", Logger::LevelFatal, StringHelper::ToWide(text));
        } catch (const std::exception& failure) {
            text = failure.what();
            CORVANE_KERNEL_LOG("RpcManager", Logger::LevelFatal, StringHelper::ToWide(text));
        } catch (...) {
            known = false;
        }
        // The stop and join of the modules' workers and the reports to the security center belong to a kernel
        // that ran; here only what the start-up itself set going is stopped before the members go.
        InterruptAndJoinThreads();
        handlers_.Close();
        Disconnect();
        if (!known) throw;
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(text));
    }
}

RpcManager::~RpcManager() {
    // A running handler finishes before the connections are cut, and none starts afterwards: a signal can
    // still arrive at a handler right after its connection went.
    handlers_.Close();
    Disconnect();
    StopModules();
    InterruptAndJoinThreads();
    try {
        ReportWscProtectionOff();
    } catch (const std::exception&) {
        // A bridge that fails here must not keep the rest of the kernel from going.
        CORVANE_KERNEL_LOG("RpcManager", Logger::LevelError,
                           StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    // The server objects keep the module set until the servers go, last of all the members.
    modules_.reset();
}

boost::signals2::connection RpcManager::ConnectStopRequested(const StopRequestedSignal::slot_type& slot) {
    return stopRoad_->Connect(slot);
}

void RpcManager::StopRoad::Request() {
    boost::lock_guard<boost::mutex> lock(mutex);
    requested = true;
    signal();
}

boost::signals2::connection RpcManager::StopRoad::Connect(const StopRequestedSignal::slot_type& slot) {
    boost::lock_guard<boost::mutex> lock(mutex);
    boost::signals2::connection connection = signal.connect(slot);
    if (requested) slot();
    return connection;
}

void RpcManager::CreateModules() {
    CORVANE_KERNEL_LOG("CreateModules", Logger::LevelInfo, L"CreateModules");
    boost::this_thread::interruption_point();
    modules_ = boost::make_shared<Modules>();
}

void RpcManager::CreateRpcs() {
    CORVANE_KERNEL_LOG("CreateRpcs", Logger::LevelInfo, L"CreateRpcs");
    boost::this_thread::interruption_point();
    ApplyCallbackSettings();
    rpcHandles_ = boost::make_shared<RpcHandles>(modules_);
    // The stop road: a confirmed stop request raises the kernel's stop-requested signal, whose slot is the
    // service program's stop callback.
    const boost::shared_ptr<StopRoad> road = stopRoad_;
    rpcHandles_->applicationRpc->Impl()->OnStopService([road] { road->Request(); });
}

void RpcManager::InterruptAndJoinThreads() {
    if (statusThread_.joinable()) {
        statusThread_.interrupt();
        statusThread_.join();
    }
    if (registrationThread_.joinable()) {
        registrationThread_.interrupt();
        registrationThread_.join();
    }
}

void RpcManager::Disconnect() {
    // The connections refer to the modules' signals, whose code goes with the module libraries: nothing of
    // them is held afterwards.
    boost::lock_guard<boost::mutex> lock(connectionsMutex_);
    componentUpdated_ = boost::signals2::connection();
    noUpdate_ = boost::signals2::connection();
    resetting_ = boost::signals2::connection();
    definitionsDone_ = boost::signals2::connection();
    realTimeProtectionEnabled_ = boost::signals2::connection();
    networkProtectionEnabled_ = boost::signals2::connection();
    definitionsOutOfDate_ = boost::signals2::connection();
    statisticsMessageCreated_ = boost::signals2::connection();
}

void RpcManager::Keep(boost::signals2::scoped_connection& kept, const boost::signals2::connection& connection) {
    boost::lock_guard<boost::mutex> lock(connectionsMutex_);
    kept = connection;
}

}  // namespace CorvaneServiceKernel
