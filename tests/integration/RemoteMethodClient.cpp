// A program of another user's session for the walk over every remote method: it makes each call it is given, in
// order and each on a connection of its own, and writes one line per call (see RemoteMethodCall.h):
//
//     RemoteMethodClient <interface> <method id> <arguments as hex, or -> [<interface> <method id> <arguments>...]
//
// It exits 0 once every call was made, 2 for words it cannot read.
#include "RCF/RcfInitDeinit.h"
#include "RemoteMethodCall.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    namespace Methods = IntegrationTests::RemoteMethods;
    if (argc < 4 || (argc - 1) % 3 != 0) return 2;
    const RCF::RcfInitDeinit framework;
    for (int i = 1; i + 2 < argc; i += 3) {
        const std::string arguments = argv[i + 2];
        const Methods::Answer answer = Methods::Call(argv[i], std::stoi(argv[i + 1]),
                                                     arguments == "-" ? std::string() : Methods::Unhex(arguments));
        std::cout << Methods::Line(answer) << std::endl;
    }
    return 0;
}
