#include "ScriptedService.h"

#include "StringHelper/StringHelper.h"

namespace CorvaneCommandLineTests {

namespace {

using CorvaneCommon::ScanType;
using namespace CorvaneServiceKernel;

std::string Text(bool value) { return value ? "true" : "false"; }

template <class Interface, class Servant>
std::unique_ptr<RCF::RcfServer> Serve(Servant& servant) {
    auto server = std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(PipeName<Interface>()));
    server->bind<Interface>(servant);
    server->start();
    return server;
}

}  // namespace

std::string ScanTypeName(ScanType::Enum scanType) {
    const std::wstring name = ScanType::ToEnglishString(scanType);
    return name.empty() ? std::to_string(static_cast<int>(scanType)) : StringHelper::ToNarrow(name);
}

ScriptedService::ScriptedService() {
    scanner.on<2>([this](std::uint32_t& count, std::wstring& releaseTime) {
        Record("Scanner.DatabaseInfo");
        const Answers answers = Current();
        count = answers.signatureCount;
        releaseTime = answers.releaseTime;
    });
    scanner.on<9>([this](ScanType::Enum type, bool on) {
        Record("Scanner.ScanProcesses " + ScanTypeName(type) + " " + Text(on));
    });
    scanner.on<11>(
        [this](ScanType::Enum type, bool on) { Record("Scanner.ScanCookies " + ScanTypeName(type) + " " + Text(on)); });
    scanner.on<13>([this](ScanType::Enum type, bool on) {
        Record("Scanner.ScanRegistry " + ScanTypeName(type) + " " + Text(on));
    });
    scanner.on<23>([this](ScanType::Enum type, const std::vector<std::wstring>& paths) {
        std::string list;
        for (const std::wstring& path : paths) list += (list.empty() ? "" : "|") + StringHelper::ToNarrow(path);
        Record("Scanner.AddScanPaths " + ScanTypeName(type) + " " + std::to_string(paths.size()) + " [" + list + "]");
    });
    scanner.on<25>([this](ScanType::Enum type) { Record("Scanner.ClearScanPaths " + ScanTypeName(type)); });
    scanner.on<27>([this](ScanType::Enum type, std::uint32_t processId) {
        Record("Scanner.StartScanner " + ScanTypeName(type) + " " + std::to_string(processId));
    });
    scanner.on<37>([this] {
        Record("Scanner.DefinitionsVersion");
        return Current().definitionsVersion;
    });
    scannerHistory.on<26>([this](ScanType::Enum type) {
        Record("ScannerHistory.LastScan " + ScanTypeName(type));
        return Current().lastScan;
    });
    definitionsUpdater.on<2>([this] { Record("DefinitionsUpdater.Start"); });
    realTimeProtection.on<1>([this] {
        Record("RealTimeProtection.Installed");
        return Current().realTimeProtectionInstalled;
    });
    realTimeProtection.on<2>([this] {
        Record("RealTimeProtection.Initialized");
        return Current().realTimeProtectionInitialized;
    });
    realTimeProtection.on<3>([this](bool on) { Record("RealTimeProtection.Enable " + Text(on)); });
    realTimeProtection.on<4>([this] {
        Record("RealTimeProtection.Enabled");
        return Current().realTimeProtectionEnabled;
    });

    servers_.push_back(Serve<IRpcScanner>(scanner));
    servers_.push_back(Serve<IRpcScannerHistory>(scannerHistory));
    servers_.push_back(Serve<IRpcDefinitionsUpdater>(definitionsUpdater));
    servers_.push_back(Serve<IRpcRealTimeProtection>(realTimeProtection));
}

ScriptedService::~ScriptedService() {
    for (auto& server : servers_) server->stop();
}

void ScriptedService::SetAnswers(const Answers& answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = answers;
}

std::vector<std::string> ScriptedService::TakeCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> calls;
    calls.swap(calls_);
    return calls;
}

void ScriptedService::Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

ScriptedService::Answers ScriptedService::Current() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
}

}  // namespace CorvaneCommandLineTests
