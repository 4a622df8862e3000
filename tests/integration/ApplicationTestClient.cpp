// A second program of a user's session on the application interface, for the tests that need two programs or a
// program of another user:
//
//     ApplicationTestClient listen   identifies, opens its callback connection, writes "ready" and then one line
//                                    per callback it receives; ends after Close, or after two minutes
//     ApplicationTestClient call <StopService|StopServiceWithoutPin|Reset|Schedule.Enable <0|1>|
//                                 Schedule.Interval <hours>|Pin.Enable <0|1>|Pin.EnableWithoutPinRequest <0|1>|
//                                 Pin.SetPinWithoutPinRequest <pin>|Pin.CurrentPinCode <pin>|Pin.EnterPinCode <pin>|
//                                 Pin.RetrievalEmailWithoutPinRequest <address>|Pin.Cancel|Pin.Reject|
//                                 CallerIsAdministrator|
//                                 ShowPage <page>|ShowLightbox <lightbox>|Restore <key>>
//                                    identifies and makes the call; exits 0 once it returned, with the error id
//                                    when the service answered with an error (13 when it refused), 1 for any other
//                                    failure and 2 for a command it does not know; CallerIsAdministrator writes
//                                    the answer, 1 or 0
//     ApplicationTestClient stall <programs> [scanner]
//                                    starts that many processes, each with a callback connection on the application
//                                    (or scanner) interface that stops reading at its first callback; writes
//                                    "stalled" once all are connected and ends them when its standard input closes
//     ApplicationTestClient flood-paths <paths>
//                                    adds that many paths to the context-menu scan, one call each, each a callback
//                                    to every program on the scanner interface; writes "flooded" once all returned
//     ApplicationTestClient flood <changes> [patient]
//                                    asks for that many language changes, one after the other, and writes
//                                    "flood <answered> <busy> <other>": how many were taken, refused as busy (40)
//                                    and failed otherwise; a patient flood asks again for a change refused as busy
//                                    after 10 ms, until it is taken

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "StringHelper/StringHelper.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace Kernel = CorvaneServiceKernel;

namespace {

const int UnknownCommand = 2;

Kernel::RcfClient<Kernel::IRpcApplication> Client() {
    Kernel::RcfClient<Kernel::IRpcApplication> client(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcApplication>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"ApplicationTestClient");
    return client;
}

void Say(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::cout << line << std::endl;
}

int Listen() {
    std::mutex mutex;
    std::condition_variable closed;
    bool isClosed = false;
    RCF::ScriptedServant<Kernel::IRpcApplicationSignal> receiver;
    receiver.on<Kernel::IRpcApplicationSignal::Method::Restore>(
        [](const std::wstring& key) { Say("Restore " + StringHelper::ToNarrow(key)); });
    receiver.on<Kernel::IRpcApplicationSignal::Method::Close>([&] {
        Say("Close");
        std::lock_guard<std::mutex> lock(mutex);
        isClosed = true;
        closed.notify_all();
    });
    receiver.on<Kernel::IRpcApplicationSignal::Method::RequestLocaleChange>(
        [](std::uint64_t locale) { Say("RequestLocaleChange " + std::to_string(locale)); });
    receiver.on<Kernel::IRpcApplicationSignal::Method::ShowPageRequest>(
        [](Kernel::Page::Enum page) { Say("ShowPageRequest " + std::to_string(page)); });
    receiver.on<Kernel::IRpcApplicationSignal::Method::ShowLightboxRequest>(
        [](Kernel::Lightbox::Enum lightbox, bool show) {
            Say("ShowLightboxRequest " + std::to_string(lightbox) + " " + std::to_string(show));
        });
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    callbackServer.bind<Kernel::IRpcApplicationSignal>(receiver);
    callbackServer.start();
    auto client = Client();
    RCF::createCallbackConnection(client, callbackServer);
    Say("ready");
    std::unique_lock<std::mutex> lock(mutex);
    closed.wait_for(lock, std::chrono::minutes(2), [&] { return isClosed; });
    return 0;
}

// A callback servant that keeps the first callback it gets, whatever the method, for as long as the process lives.
class Stuck final : public RCF::Detail::RawServant {
  public:
    void InvokeRaw(RCF::Detail::ServerCall&) override {
        std::unique_lock<std::mutex> lock(mutex_);
        never_.wait(lock, [] { return false; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable never_;
};

// One program that stops reading: its callback connection's only thread stays in the first callback, so what
// the service sends next fills the connection. Writes one byte to `ready` once connected, then waits to be ended.
template <class Data>
[[noreturn]] void StallOne(int ready) {
    using Interface = typename Data::Interface;
    try {
        Stuck receiver;
        RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
        callbackServer.bind<typename Data::Signal>(receiver);
        callbackServer.start();
        Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
        client.Identify(static_cast<std::uint32_t>(::getpid()), L"ApplicationTestClient");
        RCF::createCallbackConnection(client, callbackServer);
        const char byte = 1;
        if (::write(ready, &byte, 1) == 1) ::pause();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    ::_exit(1);
}

int Stall(int programs, bool scanner) {
    int fds[2];
    if (programs <= 0 || ::pipe(fds) != 0) return 1;
    std::vector<pid_t> children;
    for (int i = 0; i < programs; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            // Ends with the program that started it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (scanner)
                StallOne<Kernel::RpcScannerData>(fds[1]);
            else
                StallOne<Kernel::RpcApplicationData>(fds[1]);
        }
        if (child > 0) children.push_back(child);
    }
    ::close(fds[1]);
    int connected = 0;
    char byte = 0;
    while (connected < programs && ::read(fds[0], &byte, 1) == 1) ++connected;
    if (connected == programs) Say("stalled");
    // Until the test closes the pipe to this program.
    while (::read(0, &byte, 1) > 0) {
    }
    for (const pid_t child : children) ::kill(child, SIGKILL);
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);
    return connected == programs ? 0 : 1;
}

int Flood(int changes, bool patient) {
    auto client = Client();
    int answered = 0;
    int busy = 0;
    int other = 0;
    for (int i = 0; i < changes; ++i) {
        try {
            // Each a language other than the one before it, and none of the languages the tests set as root (7, 8,
            // 9, 21), whose callbacks they wait for.
            client.SetLocale(static_cast<std::uint64_t>(1 + i % 2));
            ++answered;
        } catch (const RCF::RemoteException& e) {
            if (e.getErrorId() != RCF::RcfError_Busy) {
                ++other;
                continue;
            }
            ++busy;
            if (patient) {
                // A patient client tries again after a refusal as busy, which tells nothing of when the service is
                // free.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                --i;
            }
        } catch (const RCF::Exception&) {
            ++other;
            client = Client();
        }
    }
    Say("flood " + std::to_string(answered) + " " + std::to_string(busy) + " " + std::to_string(other));
    return 0;
}

int FloodPaths(int paths) {
    Kernel::RcfClient<Kernel::IRpcScanner> scanner(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"ApplicationTestClient");
    for (int i = 0; i < paths; ++i)
        scanner.AddScanPaths(CorvaneCommon::ScanType::ContextMenu, {L"/nonexistent/flood-" + std::to_wstring(i)});
    Say("flooded");
    return 0;
}

int Run(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "listen") return Listen();
    if (what == "stall" && argc > 2) return Stall(std::stoi(argv[2]), argc > 3 && std::string(argv[3]) == "scanner");
    if (what == "flood-paths" && argc > 2) return FloodPaths(std::stoi(argv[2]));
    if (what == "flood" && argc > 2) return Flood(std::stoi(argv[2]), argc > 3 && std::string(argv[3]) == "patient");
    if (what != "call" || argc < 3) return UnknownCommand;
    const std::string method = argv[2];
    if (method.rfind("Schedule.", 0) == 0) {
        if (argc < 4) return UnknownCommand;
        Kernel::RcfClient<Kernel::IRpcDefinitionsUpdaterScheduler> schedule(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcDefinitionsUpdaterScheduler>()));
        schedule.Identify(static_cast<std::uint32_t>(::getpid()), L"ApplicationTestClient");
        const std::uint64_t value = std::stoull(argv[3]);
        if (method == "Schedule.Enable")
            schedule.Enable(value != 0);
        else if (method == "Schedule.Interval")
            schedule.Interval(value);
        else
            return UnknownCommand;
        return 0;
    }
    if (method.rfind("Pin.", 0) == 0) {
        Kernel::RcfClient<Kernel::IRpcPinCode> pin(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcPinCode>()));
        pin.Identify(static_cast<std::uint32_t>(::getpid()), L"ApplicationTestClient");
        if (method == "Pin.Cancel" || method == "Pin.Reject") {
            if (method == "Pin.Cancel")
                pin.Cancel();
            else
                pin.Reject();
            return 0;
        }
        if (argc < 4) return UnknownCommand;
        const std::string value = argv[3];
        if (method == "Pin.Enable")
            pin.Enable(value == "1");
        else if (method == "Pin.EnableWithoutPinRequest")
            pin.EnableWithoutPinRequest(value == "1");
        else if (method == "Pin.SetPinWithoutPinRequest")
            pin.SetPinWithoutPinRequest(StringHelper::ToWide(value));
        else if (method == "Pin.CurrentPinCode")
            pin.CurrentPinCode(StringHelper::ToWide(value));
        else if (method == "Pin.EnterPinCode")
            pin.EnterPinCode(StringHelper::ToWide(value));
        else if (method == "Pin.RetrievalEmailWithoutPinRequest")
            pin.RetrievalEmailWithoutPinRequest(StringHelper::ToWide(value));
        else
            return UnknownCommand;
        return 0;
    }
    if (method == "Reset") {
        Kernel::RcfClient<Kernel::IRpcReset> reset(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcReset>()));
        reset.Identify(static_cast<std::uint32_t>(::getpid()), L"ApplicationTestClient");
        reset.Reset();
        return 0;
    }
    auto client = Client();
    if (method == "StopService")
        client.StopService();
    else if (method == "StopServiceWithoutPin")
        client.StopServiceWithoutPin();
    else if (method == "CallerIsAdministrator")
        std::cout << (client.CallerIsAdministrator() ? 1 : 0) << std::endl;
    else if (method == "ShowPage" && argc > 3)
        client.ShowPage(static_cast<Kernel::Page::Enum>(std::stoi(argv[3])));
    else if (method == "ShowLightbox" && argc > 3)
        client.ShowLightbox(static_cast<Kernel::Lightbox::Enum>(std::stoi(argv[3])), true);
    else if (method == "Restore" && argc > 3)
        client.Restore(StringHelper::ToWide(argv[3]));
    else
        return UnknownCommand;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const RCF::RcfInitDeinit framework;
    try {
        return Run(argc, argv);
    } catch (const RCF::RemoteException& e) {
        std::cerr << e.getErrorString() << std::endl;
        return e.getErrorId();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
