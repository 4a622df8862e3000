// A program of another user's session for the walk over every remote method: it makes each call it is given, in
// order and each on a connection of its own, and writes one line per call (see RemoteMethodCall.h):
//
//     RemoteMethodClient [--timed] <interface> <method id> <arguments> [<interface> <method id> <arguments>...]
//
// The arguments are hex, "-" for none, or "@<file>" for a file that holds the hex (a list at its bound is larger
// than one word of a command line may be). With --timed each line starts with the call's time in microseconds,
// from its request to its answer (the connection and its Identify made before), and a space.
// It exits 0 once every call was made, 2 for words it cannot read.
//
//     RemoteMethodClient --listen
//
// opens a callback connection on every interface, writes "listening" once all are open, then one line
// "callback <interface> <callback id> <arguments as hex>" for each callback as it comes, until its standard input
// closes; it exits 0 then, 1 when the service refused a connection.
#include "RCF/RcfInitDeinit.h"
#include "RemoteMethodCall.h"

#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

int Listen() {
    namespace Methods = IntegrationTests::RemoteMethods;
    std::mutex writing;
    try {
        const Methods::EveryCallback listener([&](const Methods::Callback& callback) {
            const std::lock_guard<std::mutex> lock(writing);
            std::cout << "callback " << Methods::CallbackLine(callback) << std::endl;
        });
        {
            const std::lock_guard<std::mutex> lock(writing);
            std::cout << "listening" << std::endl;
        }
        for (char c = 0; std::cin.get(c);) {
        }
    } catch (const RCF::Exception& error) {
        std::cerr << error.getErrorString() << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace Methods = IntegrationTests::RemoteMethods;
    if (argc == 2 && std::string(argv[1]) == "--listen") {
        const RCF::RcfInitDeinit framework;
        return Listen();
    }
    int first = 1;
    const bool timed = argc > 1 && std::string(argv[1]) == "--timed";
    if (timed) ++first;
    if (argc - first < 3 || (argc - first) % 3 != 0) return 2;
    const RCF::RcfInitDeinit framework;
    for (int i = first; i + 2 < argc; i += 3) {
        std::string arguments = argv[i + 2];
        if (arguments.rfind("@", 0) == 0) {
            std::ifstream in(arguments.substr(1));
            if (!in) return 2;
            std::stringstream text;
            text << in.rdbuf();
            arguments = text.str();
        }
        std::int64_t microseconds = 0;
        const Methods::Answer answer =
            Methods::Call(argv[i], std::stoi(argv[i + 1]), arguments == "-" ? std::string() : Methods::Unhex(arguments),
                          timed ? &microseconds : nullptr);
        std::cout << (timed ? std::to_string(microseconds) + " " : std::string()) << Methods::Line(answer) << std::endl;
    }
    return 0;
}
