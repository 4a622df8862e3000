/*
 * Scripts four RCF servants and serves each from a server of its own, so that a real program can
 * call them while the test looks on. Except for Identify, each handler records its call and then,
 * where it has something to answer, works from a copy of the current answers. Calls, answers and
 * the callback connection are shared between server threads and the test under one mutex. A custom
 * scan is heard back only if the program identifies and connects first; StartScanner then plays
 * the progress and the end over that connection.
 */
#include "ScriptedService.h"

#include "StringHelper/StringHelper.h"

namespace CorvaneCommandLineTests {

namespace {

using CorvaneCommon::ScanType;
using namespace CorvaneServiceKernel;

std::string Text(bool value) { return value ? "true" : "false"; }

// The pipe name follows from the interface type, so one interface has one server. The hook is set
// before the start, since a connection could otherwise arrive without being noticed.
template <class Interface, class Servant>
std::unique_ptr<RCF::RcfServer> Serve(Servant& servant, RCF::OnCallbackConnectionCreated hook = {}) {
    auto server = std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(PipeName<Interface>()));
    server->bind<Interface>(servant);
    if (hook) server->setOnCallbackConnectionCreated(std::move(hook));
    server->start();
    return server;
}

}  // namespace

// A type without an English name is written as its number, so a record still shows which value
// arrived.
std::string ScanTypeName(ScanType::Enum scanType) {
    const std::wstring name = ScanType::ToEnglishString(scanType);
    return name.empty() ? std::to_string(static_cast<int>(scanType)) : StringHelper::ToNarrow(name);
}

ScriptedService::ScriptedService() {
    scanner.on<IRpcScanner::Method::DatabaseInfo>([this](std::uint32_t& count, std::wstring& releaseTime) {
        Record("Scanner.DatabaseInfo");
        const Answers answers = Current();
        count = answers.signatureCount;
        releaseTime = answers.releaseTime;
    });
    // Of picks the method by its signature, here the one that takes a scan type and a switch.
    scanner.on<IRpcScanner::Method::ScanProcesses::Of<void(CorvaneCommon::ScanType::Enum, bool)>>(
        [this](ScanType::Enum type, bool on) {
            Record("Scanner.ScanProcesses " + ScanTypeName(type) + " " + Text(on));
        });
    scanner.on<IRpcScanner::Method::ScanCookies::Of<void(CorvaneCommon::ScanType::Enum, bool)>>(
        [this](ScanType::Enum type, bool on) { Record("Scanner.ScanCookies " + ScanTypeName(type) + " " + Text(on)); });
    scanner.on<IRpcScanner::Method::ScanRegistry::Of<void(CorvaneCommon::ScanType::Enum, bool)>>(
        [this](ScanType::Enum type, bool on) {
            Record("Scanner.ScanRegistry " + ScanTypeName(type) + " " + Text(on));
        });
    scanner.on<IRpcScanner::Method::AddScanPaths>([this](ScanType::Enum type, const std::vector<std::wstring>& paths) {
        std::string list;
        // Paths are joined with "|", so "/srv/a" and "/srv/b" are recorded as "2 [/srv/a|/srv/b]".
        // The separator depends on the text so far: an empty first path adds none, and only the
        // count then shows it.
        for (const std::wstring& path : paths) list += (list.empty() ? "" : "|") + StringHelper::ToNarrow(path);
        Record("Scanner.AddScanPaths " + ScanTypeName(type) + " " + std::to_string(paths.size()) + " [" + list + "]");
    });
    scanner.on<IRpcScanner::Method::ClearScanPaths>(
        [this](ScanType::Enum type) { Record("Scanner.ClearScanPaths " + ScanTypeName(type)); });
    // Identify leaves no record, so lists of expected calls do not contain it; it only tells
    // StartScanner that a callback connection is worth waiting for.
    scanner.on<IRpcScanner::Method::Identify>([this](std::uint32_t, const std::wstring&) {
        std::lock_guard<std::mutex> lock(mutex_);
        identified_ = true;
    });
    scanner.on<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(
        [this](ScanType::Enum type, std::uint32_t processId) {
            // Recorded before the wait below, so the call is listed even when no connection comes.
            Record("Scanner.StartScanner " + ScanTypeName(type) + " " + std::to_string(processId));
            // The connection is moved into this local, which leaves callback_ empty for the next
            // program and lets the sends below run without the lock.
            std::shared_ptr<RcfClient<IRpcScannerSignal>> callback;
            {
                // A program that did not identify is not waited for. Otherwise the wait gives up
                // the mutex, which the connection hook needs to store callback_, and ends after
                // five seconds at the latest.
                std::unique_lock<std::mutex> lock(mutex_);
                // The connection is taken over on the server's own thread: a start may come first.
                if (identified_) callbackMade_.wait_for(lock, std::chrono::seconds(5), [this] { return !!callback_; });
                // Each program identifies and connects for its own start.
                callback.swap(callback_);
                identified_ = false;
            }
            if (!callback || type != ScanType::Custom) return;
            // Current locks mutex_ itself, so it may be called only after the block above has
            // released it.
            const Answers answers = Current();
            if (!answers.endsBeforeProgress) {
                ScannerProgress progress;
                progress.ScanType = type;
                progress.PathsNotScanned = answers.pathsNotScanned;
                // A oneway send expects no reply: the program is still inside its StartScanner
                // call, and neither side has to wait for the other.
                callback->ScanProgressChanged(RCF::Oneway, progress);
            }
            // Ends of other runs go out first, so a program that takes any end for its own would
            // stop too early.
            for (const std::uint64_t other : answers.othersEnds) callback->ScanDone(RCF::Oneway, other);
            if (!answers.end) return;
            // The same id that LastReportId answers, so the end that is sent and the report that
            // is looked up belong together.
            constexpr std::uint64_t Own = 9;
            // A failure text wins over the kind of end: with Stopped and a failure set, ScanFailed
            // is sent.
            if (!answers.failure.empty())
                callback->ScanFailed(RCF::Oneway, Own, answers.failure);
            else if (*answers.end == ScannerHistoryReport::Stopped || *answers.end == ScannerHistoryReport::GaveWay)
                callback->ScanStopped(RCF::Oneway, Own);
            else
                callback->ScanDone(RCF::Oneway, Own);
        });
    scanner.on<IRpcScanner::Method::DefinitionsVersion>([this] {
        Record("Scanner.DefinitionsVersion");
        return Current().definitionsVersion;
    });
    scannerHistory.on<IRpcScannerHistory::Method::QueryReport>([this](std::uint64_t id, ScannerHistoryReport& report) {
        Record("ScannerHistory.QueryReport " + std::to_string(id));
        const Answers answers = Current();
        report.Id = id;
        report.ScanMode = CorvaneCommon::ScanMode::Manual;
        report.ScanType = ScanType::Custom;
        report.PathsNotScanned = answers.pathsNotScanned;
        // Without a scripted end the report still reads Whole, although StartScanner sends no end
        // in that case.
        report.End = answers.end ? *answers.end : ScannerHistoryReport::Whole;
        report.FilesScanned = answers.filesScanned;
        report.Failure = answers.failure;
        // Keeps the report in step with StartScanner, where a failure also overrides the scripted
        // end.
        if (!report.Failure.empty()) report.End = ScannerHistoryReport::EndedEarly;
    });
    scannerHistory.on<IRpcScannerHistory::Method::LastReportId>([this](std::uint64_t& id) {
        Record("ScannerHistory.LastReportId");
        id = 9;
        return true;
    });
    scannerHistory.on<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        [this](ScanType::Enum type) {
            Record("ScannerHistory.LastScan " + ScanTypeName(type));
            return Current().lastScan;
        });
    definitionsUpdater.on<IRpcDefinitionsUpdater::Method::Start>([this] { Record("DefinitionsUpdater.Start"); });
    realTimeProtection.on<IRpcRealTimeProtection::Method::Installed>([this] {
        Record("RealTimeProtection.Installed");
        return Current().realTimeProtectionInstalled;
    });
    realTimeProtection.on<IRpcRealTimeProtection::Method::Initialized>([this] {
        Record("RealTimeProtection.Initialized");
        return Current().realTimeProtectionInitialized;
    });
    realTimeProtection.on<IRpcRealTimeProtection::Method::Enable>(
        [this](bool on) { Record("RealTimeProtection.Enable " + Text(on)); });
    realTimeProtection.on<IRpcRealTimeProtection::Method::Enabled>([this] {
        Record("RealTimeProtection.Enabled");
        return Current().realTimeProtectionEnabled;
    });

    // Runs when a program makes its callback connection. The client is stored under the lock
    // before the wake-up, so a waiting StartScanner finds it; a later connection replaces one not
    // yet taken.
    servers_.push_back(Serve<IRpcScanner>(scanner, [this](RCF::RcfSessionPtr, RCF::ClientTransportAutoPtr transport) {
        auto callback = std::make_shared<RcfClient<IRpcScannerSignal>>(std::move(transport), std::string());
        std::lock_guard<std::mutex> lock(mutex_);
        callback_ = callback;
        callbackMade_.notify_all();
    }));
    servers_.push_back(Serve<IRpcScannerHistory>(scannerHistory));
    servers_.push_back(Serve<IRpcDefinitionsUpdater>(definitionsUpdater));
    servers_.push_back(Serve<IRpcRealTimeProtection>(realTimeProtection));
}

ScriptedService::~ScriptedService() {
    // The servers are stopped before the members go, because handlers still running use the mutex,
    // the condition variable and the callback.
    for (auto& server : servers_) server->stop();
}

void ScriptedService::SetAnswers(const Answers& answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = answers;
}

std::vector<std::string> ScriptedService::TakeCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> calls;
    // Taking and emptying happen under one lock, so a call arriving meanwhile is neither lost nor
    // returned twice.
    calls.swap(calls_);
    return calls;
}

void ScriptedService::Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

// Returns a copy, so a handler that has taken its answers keeps one consistent set even if
// SetAnswers is called midway.
ScriptedService::Answers ScriptedService::Current() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
}

}  // namespace CorvaneCommandLineTests
