// The build's signer of the programs it installs:
//
//   CorvaneBuildSigner --make-signer <folder> --publisher <name>   once per build folder: a throwaway authority
//                                                                  (anchor.pem) and a code-signing signer named
//                                                                  <name> (signer-key.pem, signer-certificate.pem);
//                                                                  a folder that holds all three is kept as it is
//   CorvaneBuildSigner --sign <file> --key <key> --certificate <certificate>
//                                                                  write "<file>.sig"
//
// The key never leaves the build folder: a deployment signs with the maker's own signer through the build's settings.

#include "SigningAuthority.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <iostream>
#include <map>
#include <string>

namespace {

namespace fs = boost::filesystem;

// Long enough for a build folder's life; an expired signer would make every installed program untrusted.
constexpr int ValidDays = 10 * 365;

int Usage() {
    std::cerr << "usage: CorvaneBuildSigner --make-signer <folder> --publisher <name>\n"
                 "       CorvaneBuildSigner --sign <file> --key <key> --certificate <certificate>\n";
    return 2;
}

void MakeSigner(const fs::path& folder, const std::string& publisher) {
    const fs::path anchor = folder / "anchor.pem";
    const fs::path key = folder / "signer-key.pem";
    const fs::path certificate = folder / "signer-certificate.pem";
    // Every program already signed carries this signer's certificate: a new one would leave them untrusted.
    if (fs::exists(anchor) && fs::exists(key) && fs::exists(certificate)) return;
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    const SigningTests::SigningAuthority authority("Corvane Build Anchor", ValidDays);
    SigningTests::SigningAuthority::SignerOptions options;
    options.commonName = publisher;
    options.validDays = ValidDays;
    const auto signer = authority.Issue(options);
    // The key first and the anchor last: a folder left half-written is made again.
    fs::remove(anchor);
    signer.WriteKey(key);
    signer.WriteCertificate(certificate);
    authority.WriteAnchor(anchor);
    // Certificates are public: the install folder's copy of the anchor keeps these modes.
    ::chmod(certificate.c_str(), 0644);
    ::chmod(anchor.c_str(), 0644);
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing this tool writes is for others to read, the key least of all.
    ::umask(077);
    std::map<std::string, std::string> options;
    for (int index = 1; index + 1 < argc; index += 2) options[argv[index]] = argv[index + 1];
    if (argc < 3 || argc % 2 == 0) return Usage();
    try {
        if (options.count("--make-signer") && options.count("--publisher")) {
            MakeSigner(options["--make-signer"], options["--publisher"]);
            return 0;
        }
        if (options.count("--sign") && options.count("--key") && options.count("--certificate")) {
            const fs::path file = options["--sign"];
            SigningTests::SigningAuthority::Signer::Read(options["--key"], options["--certificate"]).Sign(file);
            // Readable by whoever may run the program, as the program itself.
            ::chmod((file.string() + ".sig").c_str(), 0644);
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "CorvaneBuildSigner: " << error.what() << "\n";
        return 1;
    }
    return Usage();
}
