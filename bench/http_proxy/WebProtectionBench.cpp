// The HTTP proxy with the real web protection module behind it, against direct connections: (d) clean 512 KiB
// bodies, each scanned by the scanner pool's engine scanner (a small signature database with the EICAR test
// string), judged by a phishing check and looked up in the malware-URL list (one row in place): requests per second.
// The program lies in a layout of its own whose engine folder leads to "engine" in the working folder; it builds that
// folder, and the data folder, in a temporary folder.

#include "BenchOrigin.h"
#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "CorvaneWebProtection/IMalwareScanner.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "DllHelper/DllObject.h"
#include "DllHelper/Module.h"
#include "MalwareUrls.h"
#include "ParametersImpl.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <unistd.h>

#include <fstream>

namespace fs = boost::filesystem;

namespace {

// A phishing check of the kind the list engine makes: one search of the page for each listed host.
class ListPhishing : public CorvaneAntiPhishing::IDirector {
  public:
    void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum) override {}
    std::uint32_t Scan(const std::string& content, const std::wstring&) override {
        for (const char* host : {"phish.example", "login-verify.example", "account-check.example"})
            if (content.find(host) != std::string::npos) return 1;
        return 0;
    }
    std::uint32_t Scan(const boost::filesystem::path&, const std::wstring&) override { return 0; }
};

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> LoadEngine(const fs::path& folder,
                                                                     boost::shared_ptr<DllHelper::Dll>& library) {
    const fs::path engine = folder / "engine";
    for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(engine / "definitions" / location);
    fs::create_symlink(SCAN_ENGINE_LIBRARY, engine / "libscan.so");
    std::ofstream((engine / "definitions" / "loc1" / "corvane-test.hdb").string())
        << CorvaneTestSupport::EicarHashSignature();
    library = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
    return DllHelper::CreateModule<CorvaneAntiMalwareEngine::IParameters, CorvaneAntiMalwareEngine::IDirector>(
        library, [](CorvaneAntiMalwareEngine::IParameters& parameters) {
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
        });
}

}  // namespace

int main() {
    char folder[] = "/tmp/bench-web-protection-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const fs::path root = folder;
    const std::string portFile = (root / "address").string();
    ::setenv("CORVANE_HTTP_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_HTTP_PROXY_PORT_FILE", portFile.c_str(), 1);
    ::setenv("CORVANE_NETFILTER", "off", 1);
    ::setenv("CORVANE_COMMON_APPDATA", (root / "data").c_str(), 1);
    if (::chdir(folder) != 0) return 1;
    int status = 1;
    {
        HttpProxyBench::Origin origin;
        boost::shared_ptr<DllHelper::Dll> engineLibrary;
        const auto engine = LoadEngine(root, engineLibrary);
        const auto parameters = DllHelper::Create<CorvaneWebProtection::Detail::ParametersImpl>();
        parameters->AntiMalwareEngine(engine);
        parameters->AntiPhishing(DllHelper::Create<ListPhishing>());
        CorvaneWebProtection::Detail::DirectorImpl::SetInterceptedPortForTesting(origin.Port());
        auto director = DllHelper::Create<CorvaneWebProtection::Detail::DirectorImpl>(
            boost::intrusive_ptr<CorvaneWebProtection::IParameters>(parameters));
        {
            sqlitepp::session list(CorvaneWebProtection::MalwareUrls::DatabasePath().string());
            list.exec("insert into hashes(id) values('0123456789abcdef0123456789abcdef')");
        }
        std::string address;
        std::ifstream(portFile) >> address;
        const unsigned short proxy = static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));

        const std::size_t size = 512 * 1024;
        const int count = 200;
        const double goal = 0.2;
        double direct = 1e9, proxied = 1e9;
        for (int round = 0; round < 3; ++round) {
            direct = std::min(direct, HttpProxyBench::Run(origin.Port(), origin.Port(), false, size, count));
            proxied = std::min(proxied, HttpProxyBench::Run(proxy, origin.Port(), true, size, count));
        }
        const double ratio = direct / proxied;
        std::printf(
            "%-30s direct %9.1f req/s %9.1f MB/s | checked %9.1f req/s %9.1f MB/s | ratio %.2f (goal %.1f) %s\n",
            "(d) 512 KiB bodies checked", count / direct, count * size / direct / 1e6, count / proxied,
            count * size / proxied / 1e6, ratio, goal, ratio >= goal ? "met" : "NOT MET");
        // The pool's engine scanners are reused: one per concurrent message at most, never one per message.
        status = director->MalwareScanner() && director->MalwareScanner()->Initialized() ? 0 : 1;
        director.reset();
    }
    fs::remove_all(root);
    return status;
}
