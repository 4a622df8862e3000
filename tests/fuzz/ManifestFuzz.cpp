// The definitions manifest a definitions server sends and its detached signature, checked as the update service
// checks them: the input is a 16-bit little-endian signature length, the signature, then the manifest text. The
// anchor is a certificate made for this target alone; the corpus holds a manifest it really signed.

#include "Manifest.h"
#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

constexpr char Anchor[] = R"(
-----BEGIN CERTIFICATE-----
MIIBqTCCAU6gAwIBAgIUMQf031PnDxNn1gnWjU7F7Mr0NxEwCgYIKoZIzj0EAwIw
HjEcMBoGA1UEAwwTQ29ydmFuZSBmdXp6IGFuY2hvcjAgFw0yNjEyMTgxMTA5MDRa
GA8yMTI2MTEyNDExMDkwNFowHjEcMBoGA1UEAwwTQ29ydmFuZSBmdXp6IGFuY2hv
cjBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABJ0pPZz+Xe1hvWP8sClb2JknrSEE
LZRV3sE4o7dCSu5atyLKzC+eyHa/+YKm0lWdF6UJE9i5f7L4Ky24J0mOJz+jaDBm
MB0GA1UdDgQWBBTdlaKS5ew3VKs2xDUIi8/kgVIWMTAfBgNVHSMEGDAWgBTdlaKS
5ew3VKs2xDUIi8/kgVIWMTAPBgNVHRMBAf8EBTADAQH/MBMGA1UdJQQMMAoGCCsG
AQUFBwMDMAoGCCqGSM49BAMCA0kAMEYCIQC76omkoTfljuF8r29b2fjhtAa0ysVh
cZ8N/kApN7UfUQIhAKWXhDy+VvkkBsdJ2I18z/bppAfaT08MmL9kqUFA3R4X
-----END CERTIFICATE-----
)";

const std::string& AnchorFile() {
    // Never destroyed: the clean-up at exit runs after every static that was made after it was registered.
    static const std::string& path = *new std::string([] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-fuzz-anchor-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        std::ofstream(pattern) << Anchor;
        std::atexit([] { ::unlink(AnchorFile().c_str()); });
        return pattern;
    }());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t signatureSize = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::string signature(reinterpret_cast<const char*>(data) + 2, signatureSize);
    const std::string text(reinterpret_cast<const char*>(data) + 2 + signatureSize, size - 2 - signatureSize);
    DigitalSignatureHelper::Signature::VerifyBytes(text, signature, AnchorFile());
    if (const auto manifest = UpdateService::Manifest::Parse(text)) {
        // What a publisher writes from a manifest must read back as the same manifest.
        const auto again = UpdateService::Manifest::Parse(manifest->Text());
        if (!again || again->Text() != manifest->Text()) std::abort();
        for (const auto& file : manifest->files)
            if (!UpdateService::IsAllowedName(file.name)) std::abort();
    }
    return 0;
}
