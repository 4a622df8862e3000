// A program of another user's session, for the tests of what the service does for an unprivileged caller. It
// identifies and makes one call; it exits 0 once the call returned, with the error id when the service answered
// the call with an error (13 when it refused it), 1 for any other failure and 2 for a command it does not know:
//
//     ScanningTestClient export <report id> <path>
//     ScanningTestClient restore <record id> <path> [<record id> <path>...]   (one request)
//     ScanningTestClient delete-reports <report id>
//     ScanningTestClient delete-all-reports
//     ScanningTestClient scan-action <detection id> <action number>
//     ScanningTestClient report-scan-action <report id> <action number>
//     ScanningTestClient delete-records <record id>
//     ScanningTestClient delete-all-records
//     ScanningTestClient exclude-path <path>
//     ScanningTestClient exclude-extension <extension>
//     ScanningTestClient include-path <exclusion id>
//     ScanningTestClient schedule <Enable|WeekDay|MonthDay|Period|ScanType> <number> [<0|1>]
//     ScanningTestClient update-schedule <Enable|Interval> <number>
//     ScanningTestClient clear-scan-paths <scan type number>
//     ScanningTestClient scan <StopScanner|PauseScanner|ResumeScanner|StopCleaner|PauseCleaner|ResumeCleaner>
//     ScanningTestClient scan Custom <path>           (sets the custom scan's one path and starts it)
//     ScanningTestClient scan Clean <report id>
//     ScanningTestClient scan Watch <scan type number> <path>
//                                                     (sets that type's one path, starts the scan with its callback
//                                                      connection open and writes each progress callback's path
//                                                      and each threat callback; once the scan has ended, its
//                                                      report's count of what the caller could not read, its
//                                                      detections and the ids of the listed reports)
//     ScanningTestClient scan Start <scan type number>   (starts a scan of that type's list as it is; an error
//                                                      answer's sub-system error is written first)
//     ScanningTestClient scan-paths <scan type number> <Clear|Add <path>|Delete <id>|Query>
//                                                     (Query writes "path <id>|<path>" of each, then "count <n>")
//     ScanningTestClient scan-paths <scan type number> AddMany <count> <bytes>
//                                                     (adds that many paths of that many bytes each, in one call)
//     ScanningTestClient scan-option <scan type number> ScanArchives [<0|1>]   (without a value, writes 0 or 1)
//     ScanningTestClient scan CurrentState            (writes the number)
//     ScanningTestClient scan LastReportId            (writes the id, 0 when there is none)
//     ScanningTestClient scan LastScan [<scan type number>]   (writes the end time, "-" when there is none)
//     ScanningTestClient firewall <Enable|EnableIsc|EnableBlockPortScans|EnableMonitorProcessChanges> <0|1>
//     ScanningTestClient firewall <DefaultAction|EditRule|RemoveRule> <number>
//     ScanningTestClient firewall <SetProfile|AddRule|Enabled>
//     ScanningTestClient firewall SetPendingRuleAction <path> <0|1>
//     ScanningTestClient firewall <QueryRules|GetPendingRule>
//                                                     (writes "rule <program path>" of each rule, or "pending <path>"
//                                                      when a question waits)
//     ScanningTestClient switch <EmailProtection|AvcEngine|Halvenet> <0|1>
//     ScanningTestClient realtime <Enable|ScanNetworkFiles|ScanArchivedFiles|ScanEmails|DeepScan|SmartScan|
//                                  ScanBootSectors|EnableFileSizeLimit> <0|1>
//     ScanningTestClient realtime <ScanAction|MaxFileSize> <number>
//     ScanningTestClient realtime Enabled             (writes 0 or 1)
//     ScanningTestClient realtime-history <DeleteRecords <record id>|DeleteAllRecords|TotalRecordsCount>
//     ScanningTestClient definitions <Start|Stop>
//     ScanningTestClient web <Enable|PhishingDetectionEnable|AdultContentDetectionEnable|MalwareScannerEnable|
//                             MalwareUrlsDetectionEnable|ScanArchivesEnable|ScanPackedEnable|DeepScanEnable> <0|1>
//     ScanningTestClient web AddPreset <name>
//     ScanningTestClient web <CurrentPreset|RemovePreset|ClearExcludeUrls> <preset id>
//     ScanningTestClient web UpdatePresetCategories <preset id> <category> <0|1>
//     ScanningTestClient web UpdatePreset <preset id> <categories text>
//     ScanningTestClient web AddExcludeUrls <preset id> <address>
//     ScanningTestClient gaming Enable <0|1>
//     ScanningTestClient email AggresivityLevel <number>
//     ScanningTestClient notification <type number> <action number>
//     ScanningTestClient pin <EnterPinCode|ForcePinCode|CurrentPinCode|SetPinWithoutPinRequest> <pin>
//     ScanningTestClient pin <RetrievalEmail|RetrievalEmailWithoutPinRequest> <address>
//     ScanningTestClient pin <EnableWithoutPinRequest|PinSetupCompleted> <0|1>
//     ScanningTestClient pin <ResetEnteredPin|RequestPinCodeSetup>
//     ScanningTestClient pin PinCodeConfirmed        (writes 0 or 1)
//     ScanningTestClient flood <seconds> <calls> <threads>
//                                                     (gaming mode switched on, a call the service refuses to a user
//                                                      who is no administrator, over and over; writes "refused <n>")
//     ScanningTestClient calls <seconds> <threads> <same|new>
//                                                     (IRpcApplication::Start, a call every user may make and the
//                                                      service answers with a line of its log, over and over on one
//                                                      connection each, or on a new connection that identifies
//                                                      itself each time; writes "calls <n>")
//     ScanningTestClient detections <folder> <path bytes> <seconds> <threads> <content>
//                                                     (the content written under new ".com" names, paths of
//                                                      that length, in the folder and each read back, over and
//                                                      over: on access, a detection each; each thread keeps its
//                                                      newest 2,000 files; writes "written <n>" and "opened <n>",
//                                                      the reads that were not refused)
//     ScanningTestClient scan-restarts <scan type number> <milliseconds> <seconds>
//                                                     (a scan started, stopped that much later and started again;
//                                                      writes "started <n>" and "refused <n>")
//     ScanningTestClient web-listen      (opens its callback connection, writes "ready", then each Enabled callback
//                                         as "Enabled <0|1>", until its input ends)
//     ScanningTestClient map <folder> <count> <r|x>
//                                        (a process of the user's that maps the first page of the files <folder>/0 ..
//                                         <count - 1>, readable or also executable, writes "mapped", and holds them
//                                         until its input ends; it calls the service for nothing)
//     ScanningTestClient map-over <folder> <name> <inode>
//                                        (in a user and mount namespace of its own, a memory file system mounted
//                                         over <folder>, a file <name> made in it with that inode number and mapped
//                                         executable; writes "mapped" and holds it until its input ends)
//
// What the caller is shown, one line each ("<kind> <fields>"), then "count <n>" as the interface counts them:
//
//     ScanningTestClient reading quarantine              ("record <path>|<threat>"; the count from its callback)
//     ScanningTestClient reading realtime-history        ("record <path>|<threat>", by the records' details)
//     ScanningTestClient reading realtime-object <detail id>   ("record <path>|<threat>" or nothing, "count" 0|1)
//     ScanningTestClient reading realtime-notes          ("detection <path>|<status>|<not cleaned>|<other
//                                                         namespace 0|1>|<detections>", by the records' details)
//     ScanningTestClient reading scan-report <report id>       ("object <path>|<threat>" of every detection)
//     ScanningTestClient reading scan-fates <report id>        ("object <path>|<status>|<why>" of every detection:
//                                                               its status number and the record's text of why)
//     ScanningTestClient reading scan-record <report id>       ("not-shown <threats> <not readable> <paths>",
//                                                               "fates <waiting failed deleted quarantined
//                                                               disinfected ignored> not-judged <n> not-shown <the
//                                                               same six>" and "path-not-scanned <path>" of each,
//                                                               "count" 0|1)
//     ScanningTestClient reading scan-counts <report id>       ("counts <files scanned> <threats not shown> <not
//                                                               readable> <paths not shown> <paths not scanned>
//                                                               <detections>", "count" 0|1)
//     ScanningTestClient reading exclude-paths           ("exclude <path>"; the count ExcludePathsCount gives)
//     ScanningTestClient reading exclude-path-has <path> ("count" 0|1: IsExcludePathExists)
//     ScanningTestClient reading safe-list               ("element <id>|<e-mail>")
//     ScanningTestClient reading safe-list-element <id>  ("element <id>|<e-mail>" or nothing, "count" 0|1)
//     ScanningTestClient reading safe-list-has <e-mail>  ("count" 0|1: ElementInWhiteList)
//     ScanningTestClient safe-list <Add <e-mail>|Update <id> <e-mail>|Remove <id>>
//     ScanningTestClient reading-listen  (opens the callback connections of real-time protection, its history, the
//                                         quarantine, e-mail protection, the ignore list and behaviour monitoring,
//                                         writes "ready", then every callback that names a file or an entry, as
//                                         "<interface> <callback> <arguments>", until its input ends)
//     ScanningTestClient pin-listen      (opens its callback connection of the PIN lock, writes "ready", then each
//                                         set-up offer and mail-out answer as its callback's name; each line of its
//                                         input, "RequestPinCodeSetup" or "SendPinCode", is that call, then "asked")
//     ScanningTestClient scanner-listen  (the same for the scanner's progress and list callbacks: "scanner
//                                         <ScanProgressChanged|CleanProgressChanged|ScanPathsAdded> '<file>'",
//                                         "scanner <ConfigurationChanged|ScanPathsCleared> <scan type number>",
//                                         "scanner ScanFailed <report id> '<reason>'")

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcAvcEngine.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneServiceKernel/IRpcHalvenet.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "RCF/Exception.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kernel = CorvaneServiceKernel;

namespace {

const int UnknownCommand = 2;

// A client of the interface that has identified itself, as the desktop's are.
template <class Interface>
Kernel::RcfClient<Interface> Client() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"ScanningTestClient");
    return client;
}

// The "scan Watch" command: 0 once the scan ended and everything was written, 1 when it did not end within two
// minutes.
int WatchScan(Kernel::RcfClient<Kernel::IRpcScanner>& client, CorvaneCommon::ScanType::Enum type,
              const std::string& path) {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::uint64_t reportId = 0;
    const auto end = [&](std::uint64_t id) {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        reportId = id;
        changed.notify_all();
    };
    const auto line = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        std::cout << text << std::endl;
    };
    RCF::ScriptedServant<Kernel::IRpcScannerSignal> signals;
    signals.on<Kernel::IRpcScannerSignal::Method::ScanProgressChanged>([&](const Kernel::ScannerProgress& progress) {
        line("progress " + StringHelper::ToNarrow(progress.ObjectPath));
    });
    signals.on<Kernel::IRpcScannerSignal::Method::ScanStopped>([&](std::uint64_t id) { end(id); });
    signals.on<Kernel::IRpcScannerSignal::Method::ScanDone>([&](std::uint64_t id) { end(id); });
    signals.on<Kernel::IRpcScannerSignal::Method::ScanFailed>([&](std::uint64_t, const std::wstring&) { end(0); });
    signals.on<Kernel::IRpcScannerSignal::Method::ThreatDetected>([&] { line("threat detected"); });
    RCF::RcfServer server{RCF::Win32NamedPipeEndpoint()};
    server.bind<Kernel::IRpcScannerSignal>(signals);
    server.start();
    RCF::createCallbackConnection(client, server);
    client.ClearScanPaths(type);
    client.AddScanPaths(type, {StringHelper::ToWide(path)});
    client.StartScanner(type, static_cast<std::uint32_t>(::getpid()));
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, std::chrono::minutes(2), [&] { return ended; })) return 1;
    }
    auto history = Client<Kernel::IRpcScannerHistory>();
    Kernel::ScannerHistoryReport report;
    history.QueryReport(reportId, report);
    line("report " + std::to_string(report.Id) + " not readable " + std::to_string(report.NotReadableByCaller));
    std::vector<Kernel::ScannerHistoryInfectedObject> objects;
    history.QueryTotalInfectedObjects(reportId, 0, 100000, objects);
    for (const Kernel::ScannerHistoryInfectedObject& object : objects)
        line("detection " + StringHelper::ToNarrow(object.ObjectPath) + " " +
             StringHelper::ToNarrow(object.ThreatName));
    std::vector<Kernel::ScannerHistoryReport> reports;
    history.QueryReports(0, 1000, reports);
    for (const Kernel::ScannerHistoryReport& listed : reports) line("listed " + std::to_string(listed.Id));
    return 0;
}

std::string Text(const std::wstring& text) { return StringHelper::ToNarrow(text); }

// Writes the whole text to a file of the process's own /proc entry (a namespace's maps); false when it could not.
bool WriteProcFile(const char* name, const std::string& text) {
    const int file = ::open((std::string("/proc/self/") + name).c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = file >= 0 && ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (file >= 0) ::close(file);
    return written;
}

// The "map-over" command: what any user may do in a namespace of their own, making a file that shares its path and
// its inode number (not its device) with a file the user cannot see, and running it. A fresh memory file system
// numbers its inodes upwards from its root's, so files are made and removed until the next one has the number.
int MapOver(const std::string& folder, const std::string& name, std::uint64_t inode) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("setgroups", "deny") ||
        !WriteProcFile("uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("gid_map", "0 " + std::to_string(gid) + " 1") ||
        ::mount("none", folder.c_str(), "tmpfs", 0, "mode=0755") != 0) {
        std::cerr << "couldn't mount over " << folder << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    const std::string path = folder + "/" + name;
    int file = -1;
    for (;;) {
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
        struct stat status {};
        if (file < 0 || ::fstat(file, &status) != 0 || status.st_ino > inode) {
            std::cerr << "couldn't make inode " << inode << " at " << path << '\n';
            return 1;
        }
        if (status.st_ino == inode) break;
        ::close(file);
        ::unlink(path.c_str());
    }
    const std::string program = "#!/bin/sh\nexit 0\n";
    if (::write(file, program.data(), program.size()) != static_cast<ssize_t>(program.size()) ||
        ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, file, 0) == MAP_FAILED) {
        std::cerr << "couldn't map " << path << '\n';
        return 1;
    }
    std::cout << "mapped" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// The "flood" command: refused calls as fast as the service answers them, from `threads` connections, for `seconds`
// or until `limit` calls were refused; writes "refused <n>" (the calls the service refused), 1 when any call was
// answered otherwise.
int Flood(std::uint64_t seconds, std::uint64_t limit, std::uint64_t threads) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::atomic<std::uint64_t> refused{0};
    std::atomic<bool> unexpected{false};
    std::vector<std::thread> callers;
    for (std::uint64_t thread = 0; thread < threads; ++thread)
        callers.emplace_back([&] {
            auto gaming = Client<Kernel::IRpcGamingMode>();
            while (!unexpected && std::chrono::steady_clock::now() < end && refused.load() < limit) {
                try {
                    gaming.Enable(true);
                    unexpected = true;
                } catch (const RCF::RemoteException& error) {
                    if (error.getErrorId() == RCF::RcfError_AccessDenied)
                        ++refused;
                    else
                        unexpected = true;
                }
            }
        });
    for (std::thread& caller : callers) caller.join();
    std::cout << "refused " << refused.load() << std::endl;
    return unexpected ? 1 : 0;
}

// The "calls" command: accepted calls as fast as the service answers them, from `threads` threads, for `seconds`,
// each thread on one connection or on a new connection for every call; 1 when a call failed.
int Calls(std::uint64_t seconds, std::uint64_t threads, bool newConnections) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::atomic<std::uint64_t> calls{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> callers;
    for (std::uint64_t thread = 0; thread < threads; ++thread)
        callers.emplace_back([&] {
            try {
                std::optional<Kernel::RcfClient<Kernel::IRpcApplication>> application;
                while (!failed && std::chrono::steady_clock::now() < end) {
                    if (!application || newConnections) application.emplace(Client<Kernel::IRpcApplication>());
                    application->Start();
                    ++calls;
                }
            } catch (const std::exception& error) {
                std::cerr << error.what() << '\n';
                failed = true;
            }
        });
    for (std::thread& caller : callers) caller.join();
    std::cout << "calls " << calls.load() << std::endl;
    return failed ? 1 : 0;
}

// The "detections" command: each thread writes the content under new names whose paths are `length` bytes long, reads
// each back (on access, refused: a detection each) and removes its files 2,000 names later, for `seconds`.
int Detections(const std::string& folder, std::size_t length, std::uint64_t seconds, std::uint64_t threads,
               const std::string& bytes) {
    constexpr std::uint64_t Kept = 2000;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> opened{0};
    std::vector<std::thread> writers;
    for (std::uint64_t thread = 0; thread < threads; ++thread)
        writers.emplace_back([&, thread] {
            const auto path = [&](std::uint64_t index) {
                const std::string name = "/t" + std::to_string(thread) + "-" + std::to_string(index) + "-";
                return folder + name + std::string(length - std::min(length, folder.size() + name.size() + 4), 'f') +
                       ".com";
            };
            for (std::uint64_t index = 0; std::chrono::steady_clock::now() < end; ++index) {
                if (index >= Kept) ::unlink(path(index - Kept).c_str());
                const int out = ::open(path(index).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (out < 0) continue;
                const bool whole = ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
                ::close(out);
                if (!whole) continue;
                ++written;
                const int in = ::open(path(index).c_str(), O_RDONLY | O_CLOEXEC);
                if (in < 0) continue;
                ++opened;
                ::close(in);
            }
        });
    for (std::thread& writer : writers) writer.join();
    std::cout << "written " << written.load() << "\nopened " << opened.load() << std::endl;
    return 0;
}

// The "scan-restarts" command: a scan of that type started, stopped `interval` later and started again, for
// `seconds`; writes "started <n>" (the starts the service took) and "refused <n>" (the starts it answered with 38).
int ScanRestarts(CorvaneCommon::ScanType::Enum type, std::uint64_t interval, std::uint64_t seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto client = Client<Kernel::IRpcScanner>();
    std::uint64_t started = 0;
    std::uint64_t refused = 0;
    while (std::chrono::steady_clock::now() < end) {
        try {
            client.StartScanner(type, static_cast<std::uint32_t>(::getpid()));
            ++started;
        } catch (const RCF::RemoteException& error) {
            if (error.getErrorId() != RCF::RcfError_UserException) throw;
            ++refused;
        }
        // The client's pace between a start and its stop, as asked: the time is what the test sets up.
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        try {
            client.StopScanner();
        } catch (const RCF::RemoteException& error) {
            // Another user's scan (the one that took the scanner) is not this user's to stop.
            if (error.getErrorId() != RCF::RcfError_AccessDenied) throw;
        }
    }
    std::cout << "started " << started << "\nrefused " << refused << std::endl;
    return 0;
}

// The reading commands; UnknownCommand for any other.
int Reading(const std::vector<std::string>& words) {
    const std::string what = words.size() > 1 ? words[1] : std::string();
    const auto word = [&words](std::size_t index) { return index < words.size() ? words[index] : std::string(); };
    std::uint64_t count = 0;
    if (words[0] == "safe-list") {
        auto client = Client<Kernel::IRpcEmailProtection>();
        Kernel::WhiteListElement element;
        if (what == "Add") {
            element.Email = StringHelper::ToWide(word(2));
            client.AddToWhiteList(element);
        } else if (what == "Update") {
            element.Id = std::stoull(word(2));
            element.Email = StringHelper::ToWide(word(3));
            client.UpdateWhiteListElement(element);
        } else if (what == "Remove") {
            client.RemoveFromWhiteList({std::stoull(word(2))});
        } else {
            return UnknownCommand;
        }
        return 0;
    }
    if (words[0] == "scanner-listen") {
        RCF::ScriptedServant<Kernel::IRpcScannerSignal> scanner;
        std::mutex mutex;
        const auto progress = [&mutex](std::string name) {
            return [&mutex, name](const Kernel::ScannerProgress& progress) {
                std::lock_guard<std::mutex> lock(mutex);
                std::cout << "scanner " << name << " '" << Text(progress.ObjectPath) << "'"
                          << (progress.MayControl ? "" : " (not to pause or stop)") << std::endl;
            };
        };
        scanner.on<Kernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress("ScanProgressChanged"));
        scanner.on<Kernel::IRpcScannerSignal::Method::ScanPathsAdded>(
            [&mutex](CorvaneCommon::ScanType::Enum, const std::vector<CorvaneScanner::ScanPath>& paths) {
                std::lock_guard<std::mutex> lock(mutex);
                for (const CorvaneScanner::ScanPath& path : paths)
                    std::cout << "scanner ScanPathsAdded '" << Text(path.Path) << "'" << std::endl;
            });
        const auto typed = [&mutex](std::string name) {
            return [&mutex, name](CorvaneCommon::ScanType::Enum type) {
                std::lock_guard<std::mutex> lock(mutex);
                std::cout << "scanner " << name << " " << static_cast<int>(type) << std::endl;
            };
        };
        scanner.on<Kernel::IRpcScannerSignal::Method::ConfigurationChanged>(typed("ConfigurationChanged"));
        scanner.on<Kernel::IRpcScannerSignal::Method::ScanPathsCleared>(typed("ScanPathsCleared"));
        scanner.on<Kernel::IRpcScannerSignal::Method::CleanProgressChanged>(progress("CleanProgressChanged"));
        scanner.on<Kernel::IRpcScannerSignal::Method::ScanFailed>(
            [&mutex](std::uint64_t reportId, const std::wstring& reason) {
                std::lock_guard<std::mutex> lock(mutex);
                std::cout << "scanner ScanFailed " << reportId << " '" << Text(reason) << "'" << std::endl;
            });
        RCF::RcfServer server{RCF::Win32NamedPipeEndpoint()};
        server.bind<Kernel::IRpcScannerSignal>(scanner);
        server.start();
        auto client = Client<Kernel::IRpcScanner>();
        RCF::createCallbackConnection(client, server);
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (words[0] == "pin-listen") {
        RCF::ScriptedServant<Kernel::IRpcPinCodeSignal> signals;
        std::mutex mutex;
        const auto write = [&mutex](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            std::cout << line << std::endl;
        };
        signals.on<Kernel::IRpcPinCodeSignal::Method::PinCodeSetupRequested>(
            [&write] { write("PinCodeSetupRequested"); });
        signals.on<Kernel::IRpcPinCodeSignal::Method::PinCodeSendSucceeded>(
            [&write] { write("PinCodeSendSucceeded"); });
        signals.on<Kernel::IRpcPinCodeSignal::Method::PinCodeSendFailed>([&write] { write("PinCodeSendFailed"); });
        RCF::RcfServer server{RCF::Win32NamedPipeEndpoint()};
        server.bind<Kernel::IRpcPinCodeSignal>(signals);
        server.start();
        auto listening = Client<Kernel::IRpcPinCode>();
        RCF::createCallbackConnection(listening, server);
        write("ready");
        auto asking = Client<Kernel::IRpcPinCode>();
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "RequestPinCodeSetup")
                asking.RequestPinCodeSetup();
            else if (line == "SendPinCode")
                asking.SendPinCode("", L"", L"en", 2);
            else
                return UnknownCommand;
            write("asked");
        }
        return 0;
    }
    if (words[0] == "reading-listen") {
        RCF::ScriptedServant<Kernel::IRpcRealTimeProtectionSignal> realTime;
        RCF::ScriptedServant<Kernel::IRpcRealTimeProtectionHistorySignal> history;
        RCF::ScriptedServant<Kernel::IRpcQuarantineSignal> quarantine;
        RCF::ScriptedServant<Kernel::IRpcEmailProtectionSignal> email;
        RCF::ScriptedServant<Kernel::IRpcIgnoreListSignal> ignoreList;
        RCF::ScriptedServant<Kernel::IRpcAvcEngineSignal> behaviour;
        std::mutex mutex;
        const auto write = [&mutex](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            std::cout << line << std::endl;
        };
        const auto detection = [&write](std::string name) {
            return [&write, name](const std::wstring& path, const std::wstring&) { write(name + " " + Text(path)); };
        };
        realTime.on<Kernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(
            detection("rtp ThreatQuarantined"));
        realTime.on<Kernel::IRpcRealTimeProtectionSignal::Method::ThreatDisinfected>(
            detection("rtp ThreatDisinfected"));
        realTime.on<Kernel::IRpcRealTimeProtectionSignal::Method::ThreatDeleted>(detection("rtp ThreatDeleted"));
        realTime.on<Kernel::IRpcRealTimeProtectionSignal::Method::ScanFailed>(
            [&write](CorvaneAntiMalwareEngine::ScanAction::Enum, const std::wstring& path, const std::wstring&) {
                write("rtp ScanFailed " + Text(path));
            });
        history.on<Kernel::IRpcRealTimeProtectionHistorySignal::Method::RecordAdded>(
            [&write](const CorvaneRealTimeProtectionHistory::Record& record) {
                write("history RecordAdded " + std::to_string(record.ObjectId));
            });
        quarantine.on<Kernel::IRpcQuarantineSignal::Method::TotalRecordsCount>(
            [&write](std::uint64_t total) { write("quarantine TotalRecordsCount " + std::to_string(total)); });
        email.on<Kernel::IRpcEmailProtectionSignal::Method::WhiteListElementAdded>(
            [&write](std::uint64_t id) { write("email WhiteListElementAdded " + std::to_string(id)); });
        email.on<Kernel::IRpcEmailProtectionSignal::Method::WhiteListElementUpdated>(
            [&write](std::uint64_t id) { write("email WhiteListElementUpdated " + std::to_string(id)); });
        ignoreList.on<Kernel::IRpcIgnoreListSignal::Method::ExcludePathsAdded>(
            [&write](const std::vector<CorvaneIgnoreList::ExcludePath>& paths) {
                for (const CorvaneIgnoreList::ExcludePath& path : paths)
                    write("ignore ExcludePathsAdded " + Text(path.Path));
            });
        behaviour.on<Kernel::IRpcAvcEngineSignal::Method::ExploitAlert>(
            [&write](const std::wstring& image, const std::wstring&, const std::wstring&, const std::wstring&, bool,
                     bool, CorvaneAvcEngine::ExploitAction::Enum) { write("avc ExploitAlert " + Text(image)); });
        behaviour.on<Kernel::IRpcAvcEngineSignal::Method::InfectedProcessKilled>(
            [&write](std::uint32_t, const std::wstring& image) { write("avc InfectedProcessKilled " + Text(image)); });
        RCF::RcfServer server{RCF::Win32NamedPipeEndpoint()};
        server.bind<Kernel::IRpcIgnoreListSignal>(ignoreList);
        server.bind<Kernel::IRpcAvcEngineSignal>(behaviour);
        server.bind<Kernel::IRpcRealTimeProtectionSignal>(realTime);
        server.bind<Kernel::IRpcRealTimeProtectionHistorySignal>(history);
        server.bind<Kernel::IRpcQuarantineSignal>(quarantine);
        server.bind<Kernel::IRpcEmailProtectionSignal>(email);
        server.start();
        auto realTimeClient = Client<Kernel::IRpcRealTimeProtection>();
        auto historyClient = Client<Kernel::IRpcRealTimeProtectionHistory>();
        auto quarantineClient = Client<Kernel::IRpcQuarantine>();
        auto emailClient = Client<Kernel::IRpcEmailProtection>();
        RCF::createCallbackConnection(realTimeClient, server);
        RCF::createCallbackConnection(historyClient, server);
        RCF::createCallbackConnection(quarantineClient, server);
        RCF::createCallbackConnection(emailClient, server);
        auto ignoreListClient = Client<Kernel::IRpcIgnoreList>();
        RCF::createCallbackConnection(ignoreListClient, server);
        auto behaviourClient = Client<Kernel::IRpcAvcEngine>();
        RCF::createCallbackConnection(behaviourClient, server);
        write("ready");
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (what == "quarantine") {
        // The count comes back as a callback, to this program's own callback connection.
        RCF::ScriptedServant<Kernel::IRpcQuarantineSignal> signals;
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<std::uint64_t> total;
        signals.on<Kernel::IRpcQuarantineSignal::Method::TotalRecordsCount>([&](std::uint64_t value) {
            std::lock_guard<std::mutex> lock(mutex);
            total = value;
            arrived.notify_all();
        });
        RCF::RcfServer server{RCF::Win32NamedPipeEndpoint()};
        server.bind<Kernel::IRpcQuarantineSignal>(signals);
        server.start();
        auto client = Client<Kernel::IRpcQuarantine>();
        RCF::createCallbackConnection(client, server);
        std::vector<Kernel::QuarantineRecord> records;
        client.QueryRecords(0, 1000, records);
        for (const Kernel::QuarantineRecord& record : records)
            std::cout << "record " << Text(record.Path) << '|' << Text(record.ThreatName) << '\n';
        client.TotalRecordsCount();
        std::unique_lock<std::mutex> lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(30), [&] { return total.has_value(); })) return 1;
        count = *total;
    } else if (what == "realtime-history" || what == "realtime-object") {
        auto client = Client<Kernel::IRpcRealTimeProtectionHistory>();
        std::vector<std::int32_t> details;
        if (what == "realtime-object") {
            details.push_back(static_cast<std::int32_t>(std::stol(word(2))));
        } else {
            std::vector<CorvaneRealTimeProtectionHistory::Record> records;
            client.QueryRecords(0, 1000, records);
            for (const CorvaneRealTimeProtectionHistory::Record& record : records)
                if (record.Type == CorvaneRealTimeProtectionHistory::RecordType::RTPInfectedObject)
                    details.push_back(record.ObjectId);
            count = client.TotalRecordsCount();
        }
        for (const std::int32_t id : details) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            if (!client.QueryObject(id, object)) continue;
            std::cout << "record " << Text(object.ObjectPath) << '|' << Text(object.ThreatName) << '\n';
            if (what == "realtime-object") count = 1;
        }
    } else if (what == "realtime-notes") {
        auto client = Client<Kernel::IRpcRealTimeProtectionHistory>();
        std::vector<CorvaneRealTimeProtectionHistory::Record> records;
        client.QueryRecords(0, 1000, records);
        for (const CorvaneRealTimeProtectionHistory::Record& record : records) {
            CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
            if (record.Type != CorvaneRealTimeProtectionHistory::RecordType::RTPInfectedObject ||
                !client.QueryObject(record.ObjectId, object))
                continue;
            std::cout << "detection " << Text(object.ObjectPath) << '|' << static_cast<int>(object.ObjectStatus) << '|'
                      << static_cast<int>(object.NotCleanedReason) << '|' << (object.OtherNamespace ? 1 : 0) << '|'
                      << object.Detections << '\n';
            ++count;
        }
    } else if (what == "scan-report") {
        auto client = Client<Kernel::IRpcScannerHistory>();
        std::vector<Kernel::ScannerHistoryInfectedObject> objects;
        client.QueryTotalInfectedObjects(std::stoull(word(2)), 0, 1000, objects);
        for (const Kernel::ScannerHistoryInfectedObject& object : objects)
            std::cout << "object " << Text(object.ObjectPath) << '|' << Text(object.ThreatName) << '\n';
        count = client.TotalInfectedObjectsCount(std::stoull(word(2)));
    } else if (what == "scan-fates") {
        auto client = Client<Kernel::IRpcScannerHistory>();
        std::vector<Kernel::ScannerHistoryInfectedObject> objects;
        client.QueryTotalInfectedObjects(std::stoull(word(2)), 0, 1000, objects);
        for (const Kernel::ScannerHistoryInfectedObject& object : objects)
            std::cout << "object " << Text(object.ObjectPath) << '|' << static_cast<int>(object.ObjectStatus) << '|'
                      << Text(object.ExtraText) << '\n';
        count = objects.size();
    } else if (what == "scan-record") {
        Kernel::ScannerHistoryReport report;
        Client<Kernel::IRpcScannerHistory>().QueryReport(std::stoull(word(2)), report);
        if (report.Id != 0) {
            std::cout << "not-shown " << report.ThreatsNotShown << ' ' << report.NotReadableByCaller << ' '
                      << report.PathsNotShown << '\n';
            const auto fates = [](const Kernel::ScannerHistoryFates& of) {
                return std::to_string(of.Waiting) + ' ' + std::to_string(of.Failed) + ' ' + std::to_string(of.Deleted) +
                       ' ' + std::to_string(of.Quarantined) + ' ' + std::to_string(of.Disinfected) + ' ' +
                       std::to_string(of.Ignored);
            };
            std::cout << "fates " << fates(report.Fates) << " not-judged " << report.NotJudged << " not-shown "
                      << fates(report.NotShownFates) << '\n';
            for (const Kernel::ScannerHistoryPathNotScanned& path : report.PathsNotScanned)
                std::cout << "path-not-scanned " << Text(path.Path) << '\n';
            count = 1;
        }
    } else if (what == "scan-counts") {
        auto client = Client<Kernel::IRpcScannerHistory>();
        Kernel::ScannerHistoryReport report;
        client.QueryReport(std::stoull(word(2)), report);
        if (report.Id != 0) {
            std::cout << "counts " << report.FilesScanned << ' ' << report.ThreatsNotShown << ' '
                      << report.NotReadableByCaller << ' ' << report.PathsNotShown << ' '
                      << report.PathsNotScanned.size() << ' ' << client.TotalInfectedObjectsCount(report.Id) << '\n';
            count = 1;
        }
    } else if (what == "exclude-paths") {
        auto client = Client<Kernel::IRpcIgnoreList>();
        std::vector<CorvaneIgnoreList::ExcludePath> paths;
        client.QueryExcludePaths(0, 1000, paths);
        for (const CorvaneIgnoreList::ExcludePath& path : paths) std::cout << "exclude " << Text(path.Path) << '\n';
        count = client.ExcludePathsCount();
    } else if (what == "exclude-path-has") {
        count = Client<Kernel::IRpcIgnoreList>().IsExcludePathExists(StringHelper::ToWide(word(2))) ? 1 : 0;
    } else if (what == "safe-list") {
        auto client = Client<Kernel::IRpcEmailProtection>();
        std::vector<Kernel::WhiteListElement> elements;
        client.QueryWhiteList(0, 1000, elements);
        for (const Kernel::WhiteListElement& element : elements)
            std::cout << "element " << element.Id << '|' << Text(element.Email) << '\n';
        count = client.WhiteListElementsCount();
    } else if (what == "safe-list-element") {
        Kernel::WhiteListElement element;
        Client<Kernel::IRpcEmailProtection>().QueryWhiteListElement(std::stoull(word(2)), element);
        if (!element.Email.empty()) {
            std::cout << "element " << element.Id << '|' << Text(element.Email) << '\n';
            count = 1;
        }
    } else if (what == "safe-list-has") {
        Kernel::WhiteListElement element;
        element.Email = StringHelper::ToWide(word(2));
        count = Client<Kernel::IRpcEmailProtection>().ElementInWhiteList(element) ? 1 : 0;
    } else {
        return UnknownCommand;
    }
    std::cout << "count " << count << std::endl;
    return 0;
}

int Run(const std::vector<std::string>& words) {
    const std::string what = words.empty() ? std::string() : words[0];
    const auto word = [&words](std::size_t index) { return index < words.size() ? words[index] : std::string(); };
    const auto number = [&word](std::size_t index) { return std::stoull(word(index)); };
    if (what == "reading" || what == "reading-listen" || what == "scanner-listen" || what == "pin-listen" ||
        what == "safe-list")
        return Reading(words);
    if (what == "flood") return Flood(number(1), number(2), number(3));
    if (what == "calls") return Calls(number(1), number(2), word(3) == "new");
    if (what == "detections") return Detections(word(1), number(2), number(3), number(4), word(5));
    if (what == "scan-restarts")
        return ScanRestarts(static_cast<CorvaneCommon::ScanType::Enum>(number(1)), number(2), number(3));
    if (what == "map-over") return MapOver(word(1), word(2), number(3));
    if (what == "map") {
        const int protection = PROT_READ | (word(3) == "x" ? PROT_EXEC : 0);
        for (std::uint64_t index = 0; index < number(2); ++index) {
            const std::string path = word(1) + "/" + std::to_string(index);
            const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0 || ::mmap(nullptr, 4096, protection, MAP_SHARED, descriptor, 0) == MAP_FAILED) {
                std::cerr << "couldn't map " << path << '\n';
                return 1;
            }
            ::close(descriptor);
        }
        std::cout << "mapped" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (what == "export") {
        Client<Kernel::IRpcScannerHistory>().ExportReport(number(1), StringHelper::ToWide(word(2)));
    } else if (what == "restore") {
        Kernel::QuarantineRestoreRequests requests;
        for (std::size_t index = 1; index < words.size(); index += 2)
            requests.emplace_back(StringHelper::ToWide(word(index)), StringHelper::ToWide(word(index + 1)));
        Client<Kernel::IRpcQuarantine>().RestoreRecords(requests);
    } else if (what == "delete-reports") {
        Client<Kernel::IRpcScannerHistory>().DeleteReports({number(1)});
    } else if (what == "delete-all-reports") {
        Client<Kernel::IRpcScannerHistory>().DeleteAllReports();
    } else if (what == "scan-action") {
        Client<Kernel::IRpcScannerHistory>().InfectedObjectScanAction(
            number(1), static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(number(2)));
    } else if (what == "report-scan-action") {
        Client<Kernel::IRpcScannerHistory>().NonProcessedInfectedObjectsScanAction(
            number(1), static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(number(2)));
    } else if (what == "scan") {
        auto client = Client<Kernel::IRpcScanner>();
        const std::string operation = word(1);
        const auto pid = static_cast<std::uint32_t>(::getpid());
        if (operation == "StopScanner") {
            client.StopScanner();
        } else if (operation == "PauseScanner") {
            client.PauseScanner();
        } else if (operation == "ResumeScanner") {
            client.ResumeScanner();
        } else if (operation == "StopCleaner") {
            client.StopCleaner();
        } else if (operation == "PauseCleaner") {
            client.PauseCleaner();
        } else if (operation == "ResumeCleaner") {
            client.ResumeCleaner();
        } else if (operation == "Custom") {
            client.ClearScanPaths(CorvaneCommon::ScanType::Custom);
            client.AddScanPaths(CorvaneCommon::ScanType::Custom, {StringHelper::ToWide(word(2))});
            client.StartScanner(CorvaneCommon::ScanType::Custom, pid);
        } else if (operation == "Start") {
            try {
                client.StartScanner(static_cast<CorvaneCommon::ScanType::Enum>(number(2)), pid);
            } catch (const RCF::RemoteException& e) {
                std::cout << "sub-system error " << e.getSubSystemError() << '\n';
                throw;
            }
        } else if (operation == "Clean") {
            client.StartCleaner(number(2), pid);
        } else if (operation == "Watch") {
            return WatchScan(client, static_cast<CorvaneCommon::ScanType::Enum>(number(2)), word(3));
        } else if (operation == "CurrentState") {
            std::cout << static_cast<std::int32_t>(client.CurrentState()) << '\n';
        } else if (operation == "LastReportId") {
            std::uint64_t id = 0;
            Client<Kernel::IRpcScannerHistory>().LastReportId(id);
            std::cout << id << '\n';
        } else if (operation == "LastScan") {
            auto history = Client<Kernel::IRpcScannerHistory>();
            const std::wstring end = word(2).empty()
                                         ? history.LastScan()
                                         : history.LastScan(static_cast<CorvaneCommon::ScanType::Enum>(number(2)));
            std::cout << (end.empty() ? std::string("-") : StringHelper::ToNarrow(end)) << '\n';
        } else {
            return UnknownCommand;
        }
    } else if (what == "scan-paths") {
        auto client = Client<Kernel::IRpcScanner>();
        const auto type = static_cast<CorvaneCommon::ScanType::Enum>(number(1));
        if (word(2) == "Clear") {
            client.ClearScanPaths(type);
        } else if (word(2) == "Add") {
            client.AddScanPaths(type, {StringHelper::ToWide(word(3))});
        } else if (word(2) == "Delete") {
            client.DeleteScanPaths(type, {number(3)});
        } else if (word(2) == "AddMany") {
            std::vector<std::wstring> paths;
            for (std::uint64_t index = 0; index < number(3); ++index) {
                std::wstring path = L"/nowhere/" + std::to_wstring(index) + L"/";
                path.resize(std::max<std::size_t>(path.size(), number(4)), L'x');
                paths.push_back(path);
            }
            client.AddScanPaths(type, paths);
        } else if (word(2) == "Query") {
            std::vector<CorvaneScanner::ScanPath> paths;
            client.QueryScanPaths(type, 0, 1000, paths);
            for (const CorvaneScanner::ScanPath& path : paths)
                std::cout << "path " << path.Id << '|' << Text(path.Path) << '\n';
            std::cout << "count " << client.ScanPathsCount(type) << std::endl;
        } else {
            return UnknownCommand;
        }
    } else if (what == "scan-option") {
        auto client = Client<Kernel::IRpcScanner>();
        const auto type = static_cast<CorvaneCommon::ScanType::Enum>(number(1));
        if (word(2) != "ScanArchives") return UnknownCommand;
        if (word(3).empty())
            std::cout << (client.ScanArchives(type) ? 1 : 0) << std::endl;
        else
            client.ScanArchives(type, word(3) == "1");
    } else if (what == "delete-records") {
        Client<Kernel::IRpcQuarantine>().DeleteRecords({StringHelper::ToWide(word(1))});
    } else if (what == "delete-all-records") {
        Client<Kernel::IRpcQuarantine>().DeleteAllRecords(static_cast<std::uint32_t>(::getpid()));
    } else if (what == "exclude-path") {
        Client<Kernel::IRpcIgnoreList>().AddExcludePaths({StringHelper::ToWide(word(1))});
    } else if (what == "exclude-extension") {
        Client<Kernel::IRpcIgnoreList>().AddExcludeExtensions({StringHelper::ToWide(word(1))});
    } else if (what == "notification") {
        Client<Kernel::IRpcNotificationCenter>().Action(static_cast<Kernel::NotificationType::Enum>(number(1)),
                                                        static_cast<Kernel::NotificationAction::Enum>(number(2)));
    } else if (what == "include-path") {
        Client<Kernel::IRpcIgnoreList>().DeleteExcludePaths({number(1)});
    } else if (what == "schedule") {
        auto client = Client<Kernel::IRpcScannerScheduler>();
        const std::string setter = word(1);
        if (setter == "Enable")
            client.Enable(number(2) != 0);
        else if (setter == "WeekDay")
            client.EnableWeekDay(number(2), number(3) != 0);
        else if (setter == "MonthDay")
            client.EnableMonthDay(number(2), number(3) != 0);
        else if (setter == "Period")
            client.Period(static_cast<CorvaneScannerScheduler::Period::Enum>(number(2)));
        else if (setter == "ScanType")
            client.ScanType(static_cast<CorvaneCommon::ScanType::Enum>(number(2)));
        else if (setter == "ScanTime")
            client.ScanTime(word(2));
        else
            return UnknownCommand;
    } else if (what == "update-schedule") {
        auto client = Client<Kernel::IRpcDefinitionsUpdaterScheduler>();
        if (word(1) == "Enable")
            client.Enable(number(2) != 0);
        else if (word(1) == "Interval")
            client.Interval(number(2));
        else
            return UnknownCommand;
    } else if (what == "switch") {
        const bool on = number(2) != 0;
        if (word(1) == "EmailProtection")
            Client<Kernel::IRpcEmailProtection>().Enable(on);
        else if (word(1) == "AvcEngine")
            Client<Kernel::IRpcAvcEngine>().Enable(on);
        else if (word(1) == "Halvenet")
            Client<Kernel::IRpcHalvenet>().Enable(on);
        else
            return UnknownCommand;
    } else if (what == "realtime") {
        auto client = Client<Kernel::IRpcRealTimeProtection>();
        const std::string method = word(1);
        const auto on = [&number] { return number(2) != 0; };
        if (method == "Enable")
            client.Enable(on());
        else if (method == "ScanNetworkFiles")
            client.ScanNetworkFiles(on());
        else if (method == "ScanArchivedFiles")
            client.ScanArchivedFiles(on());
        else if (method == "ScanEmails")
            client.ScanEmails(on());
        else if (method == "DeepScan")
            client.DeepScan(on());
        else if (method == "SmartScan")
            client.SmartScan(on());
        else if (method == "ScanBootSectors")
            client.ScanBootSectors(on());
        else if (method == "EnableFileSizeLimit")
            client.EnableFileSizeLimit(on());
        else if (method == "ScanAction")
            client.ScanAction(static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(number(2)));
        else if (method == "MaxFileSize")
            client.MaxFileSize(number(2));
        else if (method == "Enabled")
            std::cout << client.Enabled() << '\n';
        else
            return UnknownCommand;
    } else if (what == "definitions") {
        auto client = Client<Kernel::IRpcDefinitionsUpdater>();
        if (word(1) == "Start")
            client.Start();
        else if (word(1) == "Stop")
            client.Stop();
        else
            return UnknownCommand;
    } else if (what == "realtime-history") {
        auto client = Client<Kernel::IRpcRealTimeProtectionHistory>();
        if (word(1) == "DeleteRecords")
            client.DeleteRecords({static_cast<std::int32_t>(std::stol(word(2)))});
        else if (word(1) == "DeleteAllRecords")
            client.DeleteAllRecords();
        else if (word(1) == "TotalRecordsCount")
            std::cout << client.TotalRecordsCount() << '\n';
        else
            return UnknownCommand;
    } else if (what == "web-listen") {
        RCF::ScriptedServant<Kernel::IRpcWebProtectionSignal> signals;
        signals.on<Kernel::IRpcWebProtectionSignal::Method::Enabled>(
            [](bool on) { std::cout << "Enabled " << on << std::endl; });
        RCF::RcfServer server{RCF::Win32NamedPipeEndpoint()};
        server.bind<Kernel::IRpcWebProtectionSignal>(signals);
        server.start();
        auto client = Client<Kernel::IRpcWebProtection>();
        RCF::createCallbackConnection(client, server);
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    } else if (what == "web") {
        auto client = Client<Kernel::IRpcWebProtection>();
        const std::string method = word(1);
        const auto on = [&number] { return number(2) != 0; };
        if (method == "Enable")
            client.Enable(on());
        else if (method == "PhishingDetectionEnable")
            client.PhishingDetectionEnable(on());
        else if (method == "AdultContentDetectionEnable")
            client.AdultContentDetectionEnable(on());
        else if (method == "MalwareScannerEnable")
            client.MalwareScannerEnable(on());
        else if (method == "MalwareUrlsDetectionEnable")
            client.MalwareUrlsDetectionEnable(on());
        else if (method == "ScanArchivesEnable")
            client.ScanArchivesEnable(on());
        else if (method == "ScanPackedEnable")
            client.ScanPackedEnable(on());
        else if (method == "DeepScanEnable")
            client.DeepScanEnable(on());
        else if (method == "AddPreset") {
            Kernel::ParentalControlPreset preset;
            preset.Name = StringHelper::ToWide(word(2));
            client.AddPreset(preset);
        } else if (method == "CurrentPreset")
            client.CurrentPreset(StringHelper::ToWide(word(2)));
        else if (method == "UpdatePresetName")
            client.UpdatePresetName(StringHelper::ToWide(word(2)), StringHelper::ToWide(word(3)));
        else if (method == "RemovePreset")
            client.RemovePreset(StringHelper::ToWide(word(2)));
        else if (method == "ClearExcludeUrls")
            client.ClearExcludeUrls(StringHelper::ToWide(word(2)));
        else if (method == "UpdatePresetCategories")
            client.UpdatePresetCategories(
                StringHelper::ToWide(word(2)),
                {{static_cast<CorvaneParentalControl::Category::Enum>(std::stoi(word(3))), number(4) != 0}});
        else if (method == "UpdatePreset") {
            // The preset as it is, its name kept, as the desktop's editor sends it.
            Kernel::ParentalControlPreset preset;
            client.QueryPreset(StringHelper::ToWide(word(2)), preset);
            preset.Categories = word(3);
            client.UpdatePreset(StringHelper::ToWide(word(2)), preset);
        } else if (method == "AddExcludeUrls")
            client.AddExcludeUrls(StringHelper::ToWide(word(2)), {StringHelper::ToWide(word(3))});
        else
            return UnknownCommand;
    } else if (what == "pin") {
        auto client = Client<Kernel::IRpcPinCode>();
        const std::string method = word(1);
        const std::wstring text = StringHelper::ToWide(word(2));
        if (method == "EnterPinCode")
            client.EnterPinCode(text);
        else if (method == "ForcePinCode")
            client.ForcePinCode(text);
        else if (method == "CurrentPinCode")
            client.CurrentPinCode(text);
        else if (method == "SetPinWithoutPinRequest")
            client.SetPinWithoutPinRequest(text);
        else if (method == "RetrievalEmail")
            client.RetrievalEmail(text);
        else if (method == "RetrievalEmailWithoutPinRequest")
            client.RetrievalEmailWithoutPinRequest(text);
        else if (method == "EnableWithoutPinRequest")
            client.EnableWithoutPinRequest(word(2) == "1");
        else if (method == "PinSetupCompleted")
            client.PinSetupCompleted(word(2) == "1");
        else if (method == "ResetEnteredPin")
            client.ResetEnteredPin();
        else if (method == "RequestPinCodeSetup")
            client.RequestPinCodeSetup();
        else if (method == "PinCodeConfirmed")
            std::cout << client.PinCodeConfirmed() << '\n';
        else
            return UnknownCommand;
    } else if (what == "gaming") {
        if (word(1) != "Enable") return UnknownCommand;
        Client<Kernel::IRpcGamingMode>().Enable(number(2) != 0);
    } else if (what == "email") {
        if (word(1) != "AggresivityLevel") return UnknownCommand;
        Client<Kernel::IRpcEmailProtection>().AggresivityLevel(
            static_cast<CorvaneAntiSpam::ProtectionLevel::Enum>(std::stoi(word(2))));
    } else if (what == "clear-scan-paths") {
        Client<Kernel::IRpcScanner>().ClearScanPaths(static_cast<CorvaneCommon::ScanType::Enum>(number(1)));
    } else if (what == "firewall") {
        auto client = Client<Kernel::IRpcNetworkProtection>();
        const std::string method = word(1);
        if (method == "Enable")
            client.Enable(number(2) != 0);
        else if (method == "EnableIsc")
            client.EnableIsc(number(2) != 0);
        else if (method == "EnableBlockPortScans")
            client.EnableBlockPortScans(number(2) != 0);
        else if (method == "EnableMonitorProcessChanges")
            client.EnableMonitorProcessChanges(number(2) != 0);
        else if (method == "DefaultAction")
            client.DefaultAction(static_cast<CorvaneNetworkProtection::Action::Enum>(number(2)));
        else if (method == "SetProfile")
            client.SetProfile(Kernel::Profile());
        else if (method == "AddRule")
            client.AddRule(Kernel::Rule());
        else if (method == "EditRule")
            client.EditRule(static_cast<std::int32_t>(number(2)), Kernel::Rule());
        else if (method == "RemoveRule")
            client.RemoveRule(static_cast<std::int32_t>(number(2)));
        else if (method == "SetPendingRuleAction")
            client.SetPendingRuleAction(StringHelper::ToWide(word(2)), number(3) != 0);
        else if (method == "Enabled")
            client.Enabled();
        else if (method == "QueryRules") {
            std::vector<Kernel::Rule> rules;
            client.QueryRules(0, 1000, rules);
            for (const Kernel::Rule& rule : rules) std::cout << "rule " << Text(rule.Process.Path) << '\n';
        } else if (method == "GetPendingRule") {
            std::wstring path;
            if (client.GetPendingRule(path)) std::cout << "pending " << Text(path) << '\n';
        } else
            return UnknownCommand;
    } else {
        return UnknownCommand;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const RCF::RemoteException& e) {
        std::cerr << e.getErrorString() << '\n';
        return e.getErrorId() > 2 && e.getErrorId() < 256 ? e.getErrorId() : 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
