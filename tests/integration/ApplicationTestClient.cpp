// A second program of a user's session on the application interface, for the tests that need two programs or a
// program of another user:
//
//     ApplicationTestClient listen   identifies, opens its callback connection, writes "ready" and then one line
//                                    per callback it receives; ends after Close, or after two minutes
//     ApplicationTestClient call <StopService|StopServiceWithoutPin|Schedule.Enable <0|1>|Schedule.Interval <hours>|
//                                 Pin.Enable <0|1>|Pin.EnableWithoutPinRequest <0|1>|
//                                 Pin.SetPinWithoutPinRequest <pin>|Pin.RetrievalEmailWithoutPinRequest <address>>
//                                    identifies and makes the call; exits 0 once it returned, with the error id
//                                    when the service answered with an error (13 when it refused), 1 for any other
//                                    failure and 2 for a command it does not know

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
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

#include <unistd.h>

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
    receiver.on<0>([](const std::wstring& key) { Say("Restore " + StringHelper::ToNarrow(key)); });
    receiver.on<1>([&] {
        Say("Close");
        std::lock_guard<std::mutex> lock(mutex);
        isClosed = true;
        closed.notify_all();
    });
    receiver.on<2>([](std::uint64_t locale) { Say("RequestLocaleChange " + std::to_string(locale)); });
    receiver.on<3>([](Kernel::Page::Enum page) { Say("ShowPageRequest " + std::to_string(page)); });
    receiver.on<4>([](Kernel::Lightbox::Enum lightbox, bool show) {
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

int Run(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "listen") return Listen();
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
        if (argc < 4) return UnknownCommand;
        Kernel::RcfClient<Kernel::IRpcPinCode> pin(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcPinCode>()));
        pin.Identify(static_cast<std::uint32_t>(::getpid()), L"ApplicationTestClient");
        const std::string value = argv[3];
        if (method == "Pin.Enable")
            pin.Enable(value == "1");
        else if (method == "Pin.EnableWithoutPinRequest")
            pin.EnableWithoutPinRequest(value == "1");
        else if (method == "Pin.SetPinWithoutPinRequest")
            pin.SetPinWithoutPinRequest(StringHelper::ToWide(value));
        else if (method == "Pin.RetrievalEmailWithoutPinRequest")
            pin.RetrievalEmailWithoutPinRequest(StringHelper::ToWide(value));
        else
            return UnknownCommand;
        return 0;
    }
    auto client = Client();
    if (method == "StopService")
        client.StopService();
    else if (method == "StopServiceWithoutPin")
        client.StopServiceWithoutPin();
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
