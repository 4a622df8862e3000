// The loopback definitions server of the main job and of manual trials:
//
//   CorvaneDefinitionsServer --serve <folder> [--port N]     serve the folder on 127.0.0.1 (port 0 picks one),
//                                                            print "port N" and run until stopped (SIGTERM, SIGINT)
//   CorvaneDefinitionsServer --publish <folder> --key <key> --certificate <certificate> [--version V]
//                            [--sequence N]                  write the folder's signed manifest
//   CorvaneDefinitionsServer --make-signer <folder>          write a throwaway anchor.pem, signer-key.pem and
//                                                            signer-certificate.pem there

#include "DefinitionsServer.h"
#include "SigningAuthority.h"

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace {

int Usage() {
    std::cerr << "usage: CorvaneDefinitionsServer --serve <folder> [--port N]\n"
                 "       CorvaneDefinitionsServer --publish <folder> --key <key> --certificate <certificate> "
                 "[--version V] [--sequence N]\n"
                 "       CorvaneDefinitionsServer --make-signer <folder>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int index = 1; index + 1 < argc; index += 2) options[argv[index]] = argv[index + 1];
    if (argc < 3 || argc % 2 == 0) return Usage();
    try {
        if (options.count("--make-signer")) {
            const boost::filesystem::path folder = options["--make-signer"];
            boost::filesystem::create_directories(folder);
            const SigningTests::SigningAuthority authority("Corvane Demo Definitions Anchor");
            authority.WriteAnchor(folder / "anchor.pem");
            const auto signer = authority.Issue("Corvane Demo Definitions");
            signer.WriteKey(folder / "signer-key.pem");
            signer.WriteCertificate(folder / "signer-certificate.pem");
            return 0;
        }
        if (options.count("--publish")) {
            if (!options.count("--key") || !options.count("--certificate")) return Usage();
            CorvaneDefinitionsServer::Publish(options["--publish"], options["--key"], options["--certificate"],
                                              options.count("--version") ? options["--version"] : "1",
                                              options.count("--sequence") ? std::stoull(options["--sequence"]) : 1);
            return 0;
        }
        if (options.count("--serve")) {
            sigset_t signals;
            sigemptyset(&signals);
            sigaddset(&signals, SIGTERM);
            sigaddset(&signals, SIGINT);
            // Blocked before the server's threads start, so that only the wait below takes them.
            pthread_sigmask(SIG_BLOCK, &signals, nullptr);
            CorvaneDefinitionsServer::Server server(
                options["--serve"],
                static_cast<std::uint16_t>(options.count("--port") ? std::stoul(options["--port"]) : 0));
            std::cout << "port " << server.Port() << std::endl;
            int received = 0;
            sigwait(&signals, &received);
            server.Stop();
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "CorvaneDefinitionsServer: " << error.what() << "\n";
        return 1;
    }
    return Usage();
}
