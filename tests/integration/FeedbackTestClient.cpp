// A program of a user's session that sends one support form with its logs asked for:
//
//     FeedbackTestClient send    logs as a program of the user's does (its log in the user's own state folder),
//                                identifies, opens its callback connection and writes "Connected"; once a line
//                                comes on its input (the test's word that the service recorded the connection), sends
//                                the form with the user's own program logs, read as the desktop reads them, and writes
//                                one line per callback; exits 0 after Done, 3 after Failed or
//                                Stoped, 4 when no outcome came within a minute, 5 when its input ended without the
//                                word, 1 for any other failure
//     FeedbackTestClient stop    identifies and asks for the form being sent to be stopped; exits 0 once it
//                                returned, with the error id when the service answered with an error (13: refused)

#include "CorvaneClient/CorvaneCommon/ProgramLogs.h"
#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "Logger/Log.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>

#include <unistd.h>

namespace Kernel = CorvaneServiceKernel;

namespace {

int Send() {
    const boost::shared_ptr<Logger::ILogger> logger = Logger::CreateProgramLogger(L"FeedbackTestClient");
    CORVANE_LOG(L"FeedbackTestClient", Logger::LevelInfo, L"a line of the user's own program");
    std::mutex mutex;
    std::condition_variable changed;
    std::string outcome;
    const auto note = [&](const std::string& line, bool last) {
        std::lock_guard<std::mutex> lock(mutex);
        std::cout << line << std::endl;
        if (last) outcome = line;
        changed.notify_all();
    };
    RCF::ScriptedServant<Kernel::IRpcFeedbackSignal> receiver;
    receiver.on<Kernel::IRpcFeedbackSignal::Method::Started>([&] { note("Started", false); });
    receiver.on<Kernel::IRpcFeedbackSignal::Method::Stoped>([&] { note("Stoped", true); });
    receiver.on<Kernel::IRpcFeedbackSignal::Method::Failed>([&] { note("Failed", true); });
    receiver.on<Kernel::IRpcFeedbackSignal::Method::Done>([&] { note("Done", true); });
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    callbackServer.bind<Kernel::IRpcFeedbackSignal>(receiver);
    callbackServer.start();
    Kernel::RcfClient<Kernel::IRpcFeedback> client(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcFeedback>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"FeedbackTestClient");
    RCF::createCallbackConnection(client, callbackServer);
    // The service answers before it records the connection, and a form sent in between would tell its outcome to
    // no one. Its record is in the service's log, which a program of another user cannot read: the test reads it
    // and gives the word.
    std::cout << "Connected" << std::endl;
    std::string word;
    if (!std::getline(std::cin, word)) return 5;

    Kernel::Feedback form;
    form.UserName = L"Test User";
    form.Email = L"user@corvane.example";
    form.Description = L"the scan stops";
    form.ProductVersion = L"11.12.945.9202";
    form.ProblemType = static_cast<CorvaneFeedback::ProblemType::Enum>(6);
    form.Product = 2;
    form.AttachLogs = true;
    form.ProgramLogs =
        CorvaneCommon::ReadProgramLogs(Logger::LogFolder(), Kernel::MethodRules::FeedbackBounds::LogsBytes);
    client.Send(form);
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, std::chrono::minutes(1), [&] { return !outcome.empty(); })) return 4;
    return outcome == "Done" ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    const RCF::RcfInitDeinit framework;
    try {
        if (argc > 1 && std::string(argv[1]) == "send") return Send();
        if (argc > 1 && std::string(argv[1]) == "stop") {
            Kernel::RcfClient<Kernel::IRpcFeedback> client(
                RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcFeedback>()));
            client.Identify(static_cast<std::uint32_t>(::getpid()), L"FeedbackTestClient");
            client.Stop();
            return 0;
        }
        return 2;
    } catch (const RCF::RemoteException& e) {
        std::cerr << e.getErrorString() << std::endl;
        return e.getErrorId();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
