// The update library's download of a 256 MiB set of 64 files from the loopback definitions server, hashing each
// file, writing it through descriptors, syncing it and installing the set, against a plain libcurl download of
// the same files into memory, in the same run. Goal: the library at least 0.5 times as fast as the plain
// download.

#include "DefinitionsServer.h"
#include "SigningAuthority.h"
#include "VendorSdk/UpdateService.h"

#include <curl/curl.h>
#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

constexpr int Files = 64;
// 4 MiB; with 64 files this makes the set of 256 MiB.
constexpr std::size_t FileSize = 4 << 20;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// libcurl takes a return value other than the number of bytes it handed over as a write error and
// ends the transfer, so the full size is returned.
std::size_t Collect(char* bytes, std::size_t size, std::size_t count, void* context) {
    static_cast<std::string*>(context)->append(bytes, size * count);
    return size * count;
}

double PlainDownload(const std::string& url) {
    // One handle serves all files, which lets libcurl keep the connection open between them.
    CURL* curl = curl_easy_init();
    std::string body;
    // Reserved before the clock starts, so that growing the buffer does not slow the baseline.
    body.reserve(FileSize);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const auto started = std::chrono::steady_clock::now();
    for (int index = 0; index < Files; ++index) {
        body.clear();
        curl_easy_setopt(curl, CURLOPT_URL, (url + "/file" + std::to_string(index) + ".dat").c_str());
        // The size is checked too, because without CURLOPT_FAILONERROR an HTTP error page also
        // ends in CURLE_OK.
        if (curl_easy_perform(curl) != CURLE_OK || body.size() != FileSize) throw std::runtime_error("plain download");
    }
    const double seconds = Seconds(started);
    curl_easy_cleanup(curl);
    return seconds;
}

// Loads the update library at run time, creates its service through the exported factory and times
// one update into the local folder.
double LibraryDownload(const std::string& url, const fs::path& local) {
    void* library = ::dlopen(UPDATE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error(::dlerror());
    auto create = reinterpret_cast<void* (*)()>(::dlsym(library, "BDUpdSdkCreate"));
    auto destroy = reinterpret_cast<std::int32_t (*)(BDUpdateServiceInterface*)>(::dlsym(library, "BDUpdSdkDestroy"));
    auto* service = static_cast<BDUpdateServiceInterface*>(create());
    const std::string localText = local.string(), originalText = (local.parent_path() / "none").string();
    // Copies each char into one UTF-16 unit, which is correct for ASCII paths only; $TMPDIR
    // therefore has to be ASCII.
    const std::u16string localWide(localText.begin(), localText.end()),
        originalWide(originalText.begin(), originalText.end());
    service->SetOption(BD_UPD_Server, url.c_str());
    service->SetOption(BD_UPD_Local_Path, localWide.c_str());
    service->SetOption(BD_UPD_OriginalFolder, originalWide.c_str());
    // Loading the library and setting its options stay outside the measured time.
    const auto started = std::chrono::steady_clock::now();
    // Zero means success for both calls, and Install runs only after Download succeeded.
    if (service->Download() != 0 || service->Install() != 0) throw std::runtime_error("library download");
    const double seconds = Seconds(started);
    destroy(service);
    return seconds;
}

}  // namespace

// Exits with 0 when the goal is met, 1 when it is missed and 2 when the run failed.
int main() {
    try {
        // The set is written below $TMPDIR (else /tmp): where it lands decides what a sync costs.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer.
        if (!::mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp");
        const fs::path root = pattern;
        const fs::path served = root / "served" / "av64bit";
        fs::create_directories(served);
        // The fixed seed gives the same files on every run.
        std::mt19937_64 random(7);
        std::vector<char> bytes(FileSize);
        for (int index = 0; index < Files; ++index) {
            for (char& byte : bytes) byte = static_cast<char>(random());
            std::ofstream((served / ("file" + std::to_string(index) + ".dat")).string(), std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        SigningTests::SigningAuthority authority("Bench Anchor");
        const auto signer = authority.Issue("Tallomir");
        authority.WriteAnchor(root / "anchor.pem");
        signer.WriteKey(root / "key.pem");
        signer.WriteCertificate(root / "certificate.pem");
        ::setenv("CORVANE_DEFINITIONS_TRUST_ANCHOR", (root / "anchor.pem").c_str(), 1);
        // Publishing reads the key and certificate from their files, so both are written first.
        CorvaneDefinitionsServer::Publish(served, root / "key.pem", root / "certificate.pem", "1", 1);
        CorvaneDefinitionsServer::Server server(root / "served");
        const std::string url = server.Url() + "/av64bit";

        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Warm the page cache for both.
        PlainDownload(url);
        // The second plain download is the one that counts.
        const double plain = PlainDownload(url);
        const double library = LibraryDownload(url, root / "loc1");
        const double megabytes = static_cast<double>(Files) * FileSize / (1 << 20);
        std::printf("plain libcurl to memory:           %.2f s (%.0f MiB/s)\n", plain, megabytes / plain);
        std::printf("update library (hash, write, sync): %.2f s (%.0f MiB/s)\n", library, megabytes / library);
        std::printf("ratio (library speed / plain speed): %.2f (goal: at least 0.5)\n", plain / library);
        // The server stops before the folder it serves is removed.
        server.Stop();
        fs::remove_all(root);
        // Times are the inverse of speeds, so plain over library is the library's relative speed:
        // 1.0 s against 1.6 s gives 0.625 and meets the goal.
        return plain / library >= 0.5 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "definitions_download: " << error.what() << "\n";
        return 2;
    }
}
