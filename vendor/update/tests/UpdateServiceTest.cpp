// The update library loaded as the updater loads it, against the loopback definitions server in this process:
// what a download fetches, what an install leaves in the local folder, and every refusal.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DefinitionsServer.h"
#include "Manifest.h"
#include "SigningAuthority.h"
#include "VendorSdk/UpdateService.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using CorvaneDefinitionsServer::Faults;
using SigningTests::SigningAuthority;

// Repeatable contents that differ by seed, so two files can have equal sizes and different hashes.
// The remainder is taken before the seed is added: with seed 'a' (97) the bytes start 97, 104,
// 111, and index 36 gives 252 % 251 = 1, so 98. The pattern repeats after 251 bytes.
std::string Bytes(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(seed + index * 7 % 251);
    return bytes;
}

// Uses the same Sha256 class as the manifest code, so the result can be put straight into a
// ManifestFile, as the refusal test does.
std::string Sha256Of(const std::string& bytes) {
    UpdateService::Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.Final();
}

// The library, loaded once per test program as the updater does: by path, bound by name.
class Library {
  public:
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test, and
    // RTLD_LOCAL keeps the library's symbols from being used to bind libraries loaded later. The
    // handle is not closed, so the two function pointers stay usable until the process ends.
    Library() : handle_(::dlopen(UPDATE_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) throw std::runtime_error(::dlerror());
        create_ = reinterpret_cast<void* (*)()>(::dlsym(handle_, "BDUpdSdkCreate"));
        destroy_ = reinterpret_cast<std::int32_t (*)(BDUpdateServiceInterface*)>(::dlsym(handle_, "BDUpdSdkDestroy"));
    }
    // The object goes back to the library that made it instead of being deleted here. The deleter
    // holds its own copy of the function pointer, so it does not depend on this Library, and a
    // failing destroy is reported as a failure of the running test.
    std::shared_ptr<BDUpdateServiceInterface> Create() const {
        auto* service = static_cast<BDUpdateServiceInterface*>(create_());
        const auto destroy = destroy_;
        return std::shared_ptr<BDUpdateServiceInterface>(service, [destroy](BDUpdateServiceInterface* object) {
            if (destroy(object) != 0) ADD_FAILURE() << "BDUpdSdkDestroy failed";
        });
    }

  private:
    void* handle_;
    void* (*create_)();
    std::int32_t (*destroy_)(BDUpdateServiceInterface*);
};

// Loaded at the first call. If the constructor throws, the static stays uninitialised and the next
// test tries again.
const Library& TheLibrary() {
    static const Library library;
    return library;
}

// One callback call, copied while the data pointer is valid; value stays 0 for events that carry
// no number.
struct Event {
    std::int32_t event;
    std::uint64_t value;  // the number of events 60, 70 and 90
    std::string name;     // event 40's text
};

// Gives each test its own folder, signing authority, server and service object. The service
// reports to the static Callback, which finds the fixture through the context pointer and records
// what it gets.
class UpdateServiceTest : public ::testing::Test {
  protected:
    UpdateServiceTest()
        : served_(folder_.Path() / "served" / "av64bit"),
          anchorSetting_("CORVANE_DEFINITIONS_TRUST_ANCHOR", (folder_.Path() / "anchor.pem").string()),
          signer_(authority_.Issue("Tallomir")) {
        // The environment variable already names this file, set in the initialiser list; the file
        // is written before the service is created, and so before any manifest is checked.
        authority_.WriteAnchor(folder_.Path() / "anchor.pem");
        // Key and certificate go to disk because Publish takes them as paths.
        signer_.WriteKey(folder_.Path() / "key.pem");
        signer_.WriteCertificate(folder_.Path() / "certificate.pem");
        fs::create_directories(served_);
        server_ = std::make_unique<CorvaneDefinitionsServer::Server>(folder_.Path() / "served");
        service_ = TheLibrary().Create();
        EXPECT_EQ(service_->SetOption(BD_UPD_Callback, reinterpret_cast<const void*>(&UpdateServiceTest::Callback)), 0);
        // Comes back as the context argument of Callback.
        EXPECT_EQ(service_->SetOption(BD_UPD_CallbackCtx, this), 0);
    }

    // Runs on the library's transfer threads while the test thread may be reading, hence the lock
    // around events_. The type behind data depends on the event: 64 bits for 60 and 70, 32 bits
    // for 90, and a C string for 40. Reading 90 as 64 bits would go past the value.
    static std::int32_t Callback(std::int32_t event, void* data, void* context) {
        auto& self = *static_cast<UpdateServiceTest*>(context);
        Event recorded{event, 0, {}};
        if (event == 60 || event == 70) recorded.value = *static_cast<std::uint64_t*>(data);
        if (event == 90) recorded.value = static_cast<std::uint64_t>(*static_cast<std::int32_t*>(data));
        if (event == 40) recorded.name = static_cast<const char*>(data);
        {
            std::lock_guard<std::mutex> lock(self.mutex_);
            self.events_.push_back(recorded);
        }
        // Called after the lock is released, so a handler may call Events or Last without
        // deadlocking. A result of 1 asks for a retry; with no handler set, 0 declines it.
        if (event == 80 && self.onRetry_) return self.onRetry_();
        return 0;
    }

    void Serve(const std::map<std::string, std::string>& files, std::uint64_t sequence = 1) {
        // Starts from an empty folder, so that no file, manifest or signature of an earlier set is
        // served with the new one.
        fs::remove_all(served_);
        fs::create_directories(served_);
        for (const auto& file : files) {
            fs::create_directories((served_ / file.first).parent_path());
            // The temporary stream is closed at the end of this statement, so the contents are
            // written out before Publish reads the folder.
            std::ofstream((served_ / file.first).string(), std::ios::binary) << file.second;
        }
        CorvaneDefinitionsServer::Publish(served_, folder_.Path() / "key.pem", folder_.Path() / "certificate.pem",
                                          "7.1", sequence);
    }

    // A manifest written by hand and signed by the given signer.
    void ServeManifest(const std::string& text, const SigningAuthority::Signer& signer) {
        // The data files stay as the last Serve left them; call Serve first, since it would wipe
        // this manifest.
        std::ofstream((served_ / "manifest.json").string(), std::ios::binary | std::ios::trunc) << text;
        signer.Sign(served_ / "manifest.json");
    }

    std::int32_t Download(const fs::path& local, const fs::path& original, const std::string& database = "/av64bit") {
        const std::string url = server_->Url() + database;
        const std::u16string localText = u16(local), originalText = u16(original);
        // The options are set again for each download, which lets one service object serve several
        // folder pairs in a test.
        EXPECT_EQ(service_->SetOption(BD_UPD_Server, url.c_str()), 0);
        EXPECT_EQ(service_->SetOption(BD_UPD_Local_Path, localText.c_str()), 0);
        EXPECT_EQ(service_->SetOption(BD_UPD_OriginalFolder, originalText.c_str()), 0);
        return service_->Download();
    }

    // Download and, when it found something to install, install.
    std::int32_t Update(const fs::path& local, const fs::path& original) {
        const std::int32_t status = Download(local, original);
        // Event 90 gives the number of files to install. At 0 the download has already completed
        // the local folder and Install would have nothing pending, so it is not called.
        if (status != 0 || Last(90) == 0) return status;
        return service_->Install();
    }

    // Widens byte by byte, which is right for ASCII paths only. The test with a 0xFF byte
    // therefore appends its UTF-16 unit by hand.
    static std::u16string u16(const fs::path& path) {
        const std::string text = path.string();
        return std::u16string(text.begin(), text.end());
    }

    // Returns a copy, so that callers can walk it while a download is still adding events.
    std::vector<Event> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::uint64_t Last(std::int32_t event) {
        // All bits set means the event has not been seen, which keeps it apart from a reported 0,
        // as event 90 gives when nothing differs.
        std::uint64_t value = ~0ull;
        for (const Event& recorded : Events())
            if (recorded.event == event) value = recorded.value;
        return value;
    }
    std::vector<std::string> FileRequests() {
        std::vector<std::string> files;
        // Keeps what follows the last slash: "/av64bit/manifest.json" becomes "manifest.json". The
        // folder of a nested file is lost.
        for (const std::string& request : server_->Requests()) files.push_back(request.substr(request.rfind('/') + 1));
        return files;
    }

    // Nothing outside the staging folder.
    static bool HoldsNothing(const fs::path& local) {
        // A local folder that was not even created counts as holding nothing.
        if (!fs::exists(local)) return true;
        for (fs::directory_iterator entry(local), end; entry != end; ++entry)
            if (entry->path().filename() != ".partial") return false;
        return true;
    }

    // A file that cannot be opened reads as an empty string, so a comparison with non-empty
    // expected contents fails instead of throwing.
    static std::string Read(const fs::path& file) {
        std::ifstream input(file.string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(input), {});
    }

    // The order of these members matters: served_ and anchorSetting_ are built from folder_, and
    // signer_ from authority_. Destruction runs the other way, so the service goes before the
    // server, and the folder goes last.
    CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path served_;
    CorvaneTestSupport::ScopedEnvironment anchorSetting_;
    SigningAuthority authority_;
    SigningAuthority::Signer signer_;
    std::unique_ptr<CorvaneDefinitionsServer::Server> server_;
    std::shared_ptr<BDUpdateServiceInterface> service_;
    std::mutex mutex_;
    std::vector<Event> events_;
    // Read by transfer threads without the lock, so assign it only while no download is running.
    std::function<std::int32_t()> onRetry_;
};

TEST_F(UpdateServiceTest, ANewSetIsDownloadedCheckedAndInstalledWithItsSignedManifest) {
    // The nested name checks that the install creates subfolders too.
    const std::map<std::string, std::string> files = {
        {"daily.hdb", Bytes(300000, 'a')}, {"main.ndb", Bytes(1000, 'b')}, {"Plugins/update.txt", "Version: 7.1\n"}};
    Serve(files);
    const fs::path local = folder_.Path() / "loc2";

    ASSERT_EQ(Download(local, folder_.Path() / "loc1"), 0);
    EXPECT_EQ(Last(90), 3u);
    ASSERT_EQ(service_->Install(), 0);

    for (const auto& file : files) {
        SCOPED_TRACE(file.first);
        // Comparing hashes keeps the failure message short for a file of 300000 bytes.
        EXPECT_EQ(Sha256Of(Read(local / file.first)), Sha256Of(file.second));
    }
    EXPECT_EQ(Read(local / "manifest.json"), Read(served_ / "manifest.json"));
    EXPECT_EQ(Read(local / "manifest.json.sig"), Read(served_ / "manifest.json.sig"));
    EXPECT_FALSE(fs::exists(local / ".partial"));

    // 60 with the total first, then per file its name and its progress, 90 last.
    const std::vector<Event> events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().event, 60);
    // 300000 + 1000 + 13 bytes, so 301013.
    EXPECT_EQ(events.front().value, 301000u + std::string("Version: 7.1\n").size());
    EXPECT_EQ(events.back().event, 90);
    std::vector<std::string> names;
    std::uint64_t previous = 0;
    // Skips the first and the last event, which were checked above.
    for (std::size_t index = 1; index + 1 < events.size(); ++index) {
        if (events[index].event == 40) names.push_back(events[index].name);
        if (events[index].event == 70) {
            // Strictly greater, so a sum reported twice fails as well as one that goes back.
            EXPECT_GT(events[index].value, previous);
            // Asks only for some earlier name, as events of parallel transfers interleave.
            EXPECT_FALSE(names.empty()) << "progress before a file name";
            previous = events[index].value;
        }
    }
    // The last sum must reach the total announced by event 60.
    EXPECT_EQ(previous, events.front().value);
    // The files come over several transfers at once, so their names come in any order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Plugins/update.txt", "daily.hdb", "main.ndb"}));
}

TEST_F(UpdateServiceTest, OnlyTheFilesThatDifferFromTheOriginalFolderAreDownloaded) {
    Serve({{"daily.hdb", Bytes(5000, 'a')}, {"main.ndb", Bytes(1000, 'b')}});
    const fs::path loc1 = folder_.Path() / "loc1", loc2 = folder_.Path() / "loc2", loc3 = folder_.Path() / "loc3";
    // The folder "none" does not exist, so the whole set has to be downloaded.
    ASSERT_EQ(Update(loc1, folder_.Path() / "none"), 0);

    // The same set again: nothing differs, and only the manifest and its signature were asked for. The local
    // folder still holds the whole set, for a later database of the same component that does change.
    server_->ClearRequests();
    // Done without the lock, which is fine because no download is running here.
    events_.clear();
    ASSERT_EQ(Download(loc2, loc1), 0);
    EXPECT_EQ(Last(90), 0u);
    EXPECT_EQ(FileRequests(), (std::vector<std::string>{"manifest.json", "manifest.json.sig"}));
    // Install was not called: with nothing to fetch, Download itself fills the local folder.
    EXPECT_EQ(Read(loc2 / "daily.hdb"), Bytes(5000, 'a'));
    EXPECT_TRUE(fs::exists(loc2 / "manifest.json"));
    EXPECT_FALSE(fs::exists(loc2 / ".partial"));

    // One file changed: it alone comes over the network, the other is taken from the original folder.
    Serve({{"daily.hdb", Bytes(5000, 'c')}, {"main.ndb", Bytes(1000, 'b')}}, 2);
    server_->ClearRequests();
    events_.clear();
    // The new daily.hdb has the same 5000 bytes in length as the installed one, so its size does
    // not give the change away; its hash does.
    ASSERT_EQ(Update(loc3, loc1), 0);
    EXPECT_EQ(Last(90), 1u);
    // An exact list can be expected, since one file alone follows the manifest and its signature.
    EXPECT_EQ(FileRequests(), (std::vector<std::string>{"manifest.json", "manifest.json.sig", "daily.hdb"}));
    EXPECT_EQ(Read(loc3 / "daily.hdb"), Bytes(5000, 'c'));
    EXPECT_EQ(Read(loc3 / "main.ndb"), Bytes(1000, 'b'));
    EXPECT_EQ(Read(loc1 / "daily.hdb"), Bytes(5000, 'a')) << "the original folder is never written";
}

TEST_F(UpdateServiceTest, EachRefusalHasItsStatusAndInstallsNothing) {
    const std::string name = "daily.hdb";
    const std::string good = Bytes(4000, 'a');
    // Builds a manifest whose size and hash match the served file. A case then varies one thing,
    // the name, the sequence, the signer or the length, and the refusal can be put down to it.
    const auto manifest = [&](const std::string& fileName, std::uint64_t sequence) {
        UpdateService::Manifest text;
        text.version = "1";
        text.sequence = sequence;
        text.released = "20261217T100000";
        text.files.push_back({fileName, good.size(), Sha256Of(good)});
        return text.Text();
    };
    const fs::path original = folder_.Path() / "original";
    // prepare sets up the server, and for the last case the original folder too; status is what
    // Download must then return.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::int32_t status;
    };
    SigningAuthority stranger("Another Anchor");
    const Case cases[] = {
        {"hash mismatch",
         [&] {
             Serve({{name, good}});
             // Same length as announced, so the hash has to catch it.
             std::ofstream((served_ / name).string(), std::ios::binary | std::ios::trunc) << Bytes(4000, 'x');
         },
         BD_UPD_ERROR_FILE_MISMATCH},
        {"longer file than announced",
         [&] {
             Serve({{name, good}});
             // The first 4000 bytes are right and 4 more follow.
             std::ofstream((served_ / name).string(), std::ios::binary | std::ios::trunc) << good << "more";
         },
         BD_UPD_ERROR_FILE_MISMATCH},
        {"bad signature",
         [&] {
             Serve({{name, good}});
             const std::string text = Read(served_ / "manifest.json");
             // A trailing space leaves the JSON meaning the same, but the signature covers the
             // exact bytes.
             std::ofstream((served_ / "manifest.json").string(), std::ios::binary | std::ios::trunc) << text << " ";
         },
         BD_UPD_ERROR_UNTRUSTED_MANIFEST},
        {"missing signature",
         [&] {
             Serve({{name, good}});
             // The server has no such file to send, yet the expected status is the untrusted one
             // and not an HTTP error.
             fs::remove(served_ / "manifest.json.sig");
         },
         BD_UPD_ERROR_UNTRUSTED_MANIFEST},
        {"untrusted signer",
         [&] {
             Serve({{name, good}});
             // The certificate carries the same name as the accepted signer's but comes from
             // another anchor, so a matching name must not be enough.
             ServeManifest(manifest(name, 1), stranger.Issue("Tallomir"));
         },
         BD_UPD_ERROR_UNTRUSTED_MANIFEST},
        {"name with ..",
         [&] {
             Serve({{name, good}});
             // Signed by the accepted signer, so the refusal comes from the file name and not from
             // the signature.
             ServeManifest(manifest("../daily.hdb", 1), signer_);
         },
         BD_UPD_ERROR_BAD_MANIFEST},
        {"2 MiB manifest",
         [&] {
             Serve({{name, good}});
             // 2 << 20 is 2097152 spaces. The text is still valid JSON and correctly signed; its
             // length is what gets it refused.
             ServeManifest(manifest(name, 1) + std::string(2 << 20, ' '), signer_);
         },
         BD_UPD_ERROR_BAD_MANIFEST},
        {"older sequence",
         [&] {
             Serve({{name, good}}, 5);
             fs::remove_all(original);
             // Installs sequence 5 as the original folder, against which the manifest of sequence
             // 4 is then older. A failing ASSERT leaves this lambda, not the test, so the loop
             // would go on.
             ASSERT_EQ(Update(original, folder_.Path() / "none"), 0);
             ServeManifest(manifest(name, 4), signer_);
         },
         BD_UPD_ERROR_OLDER_MANIFEST},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        // Must come before prepare, which may fill this folder.
        fs::remove_all(original);
        sample.prepare();
        const fs::path local = folder_.Path() / "local";
        fs::remove_all(local);

        EXPECT_EQ(Download(local, original), sample.status);
        // All cases share one service object, so this also shows that no pending download is left
        // over from an earlier case.
        EXPECT_NE(service_->Install(), 0) << "nothing downloaded, nothing to install";
        EXPECT_TRUE(HoldsNothing(local));
    }
}

TEST_F(UpdateServiceTest, ServerAndConnectionFailuresAreErrorsInTheirRanges) {
    Serve({{"daily.hdb", "x"}});
    const fs::path local = folder_.Path() / "local";

    // Expects -20404.
    EXPECT_EQ(Download(local, folder_.Path() / "none", "/nothing-here"), BD_UPD_ERROR_HTTP_BASE - 404);

    Faults faults;
    faults.statusForPath["/av64bit/manifest.json"] = 500;
    server_->SetFaults(faults);
    EXPECT_EQ(Download(local, folder_.Path() / "none"), BD_UPD_ERROR_HTTP_BASE - 500);

    // A port nothing listens on any more.
    const std::string url = server_->Url() + "/av64bit";
    // The address had to be read before this, while the server was running. The local and original
    // folders are still set from the download above.
    server_->Stop();
    EXPECT_EQ(service_->SetOption(BD_UPD_Server, url.c_str()), 0);
    // Code 7 is CURLE_COULDNT_CONNECT, so the status is -10007.
    EXPECT_EQ(service_->Download(), BD_UPD_ERROR_TRANSPORT_BASE - 7) << "libcurl's couldn't-connect";
    EXPECT_TRUE(HoldsNothing(local));
}

TEST_F(UpdateServiceTest, ABodyCutShortIsRetriedOnlyWhenTheCallbackSaysSo) {
    Serve({{"daily.hdb", Bytes(100000, 'a')}});
    Faults cut;
    cut.cutAfterBytes = 1000;
    const fs::path local = folder_.Path() / "local";

    // The manifest is small enough to pass; the file is cut.
    server_->SetFaults(cut);
    // Declines the retry, so the first failure must become the result.
    onRetry_ = [] { return 0; };
    // Code 18 is CURLE_PARTIAL_FILE: the connection closed before the announced length had
    // arrived.
    EXPECT_EQ(Download(local, folder_.Path() / "none"), BD_UPD_ERROR_TRANSPORT_BASE - 18) << "a partial file";
    const std::vector<Event> events = Events();
    // The callback is asked once, and a 0 ends the matter.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const Event& e) { return e.event == 80; }), 1);

    events_.clear();
    // Runs on a transfer thread during the download: it lifts the fault first and then asks for
    // the retry, so the second attempt gets the whole file.
    onRetry_ = [this] {
        server_->SetFaults(Faults());
        return 1;
    };
    server_->SetFaults(cut);
    ASSERT_EQ(Update(local, folder_.Path() / "none"), 0);
    EXPECT_EQ(Read(local / "daily.hdb"), Bytes(100000, 'a'));
    // Bytes of the cut attempt must be taken off again. If, say, 1000 had arrived before the cut,
    // a plain sum would end at 101000.
    EXPECT_EQ(Last(70), 100000u) << "the retried file's bytes are counted once";
}

TEST_F(UpdateServiceTest, AStallLongerThanTheIoTimeOutIsAnError) {
    Serve({{"daily.hdb", "x"}});
    const std::int32_t seconds = 1;
    ASSERT_EQ(service_->SetOption(BD_UPD_IOTimeout, &seconds), 0);
    Faults stall;
    // Longer than the 1 second time-out, so the client must give up before the server sends
    // anything.
    stall.stallBeforeFirstByte = std::chrono::seconds(4);
    server_->SetFaults(stall);

    const auto started = std::chrono::steady_clock::now();
    // Code 28 is CURLE_OPERATION_TIMEDOUT, so the status is -10028. No retry handler is set, so a
    // question through event 80 would be answered with 0.
    EXPECT_EQ(Download(folder_.Path() / "local", folder_.Path() / "none"), BD_UPD_ERROR_TRANSPORT_BASE - 28)
        << "libcurl's time-out";
    // Shows that the client's own time-out ended the wait, not the server's late answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

TEST_F(UpdateServiceTest, StopEndsAThrottledDownloadAndAnInstallWithoutWaitingForThem) {
    Serve({{"daily.hdb", Bytes(1 << 20, 'a')}});
    Faults slow;
    slow.bytesPerSecond = 20000;  // the file alone would take about a minute
    server_->SetFaults(slow);
    const fs::path local = folder_.Path() / "local";

    // Download blocks, so it runs on a second thread while this one calls Stop.
    auto download = std::async(std::launch::async, [&] { return Download(local, folder_.Path() / "none"); });
    // Waits for the first event 70, so that the stop meets a transfer in which bytes already flow.
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return Last(70) != ~0ull; }));
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(service_->Stop(), 0);
    EXPECT_EQ(download.get(), BD_UPD_STOPPED);
    // libcurl calls the progress function about once a second even when little arrives, so 3
    // seconds leave some room.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(3));
    EXPECT_TRUE(HoldsNothing(local));

    // An install that copies a large unchanged file from the original folder.
    server_->SetFaults(Faults());
    const fs::path original = folder_.Path() / "original";
    // Only small.hdb will change in the next set. The 64 MiB file is then not downloaded, and the
    // install has to copy it, which takes long enough to be interrupted.
    Serve({{"large.hdb", Bytes(64 << 20, 'l')}, {"small.hdb", "1"}});
    ASSERT_EQ(Update(original, folder_.Path() / "none"), 0);
    Serve({{"large.hdb", Bytes(64 << 20, 'l')}, {"small.hdb", "2"}}, 2);
    ASSERT_EQ(Download(local, original), 0);
    // Makes sure that large.hdb was found unchanged and is left to the install.
    ASSERT_EQ(Last(90), 1u);
    auto install = std::async(std::launch::async, [&] { return service_->Install(); });
    // Stopped while it copies the large file, not before it began: the copy is left unfinished.
    const fs::path copying = local / ".partial" / "large.hdb";
    // Polls without sleeping, because the copy may be short. The second condition ends the loop if
    // the install finishes first, as .partial/large.hdb might then be gone for good.
    while (!fs::exists(copying) && install.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    }
    ASSERT_TRUE(fs::exists(copying)) << "the install ended before its copy could be seen";
    EXPECT_EQ(service_->Stop(), 0);
    EXPECT_EQ(install.get(), BD_UPD_STOPPED);
    // A stopped install must put neither the file nor the manifest in place, so the local folder
    // cannot pass for a complete set.
    EXPECT_FALSE(fs::exists(local / "large.hdb"));
    EXPECT_FALSE(fs::exists(local / "manifest.json"));
    boost::system::error_code ignored;
    // With an error code given, file_size returns the largest value on failure, so a missing file
    // fails this check instead of throwing.
    EXPECT_LT(fs::file_size(copying, ignored), 64u << 20) << "the copy went on to its end";
}

TEST_F(UpdateServiceTest, AStopJustBeforeTheDownloadEndsItAndAStopWhileIdleStopsNoLaterTransfer) {
    Serve({{"daily.hdb", "x"}});
    const fs::path local = folder_.Path() / "local";
    const std::string url = server_->Url() + "/av64bit";
    const std::u16string localText = u16(local), originalText = u16(folder_.Path() / "none");
    // The options are set here and not through the Download helper, so that Stop comes after the
    // last SetOption and directly before the download.
    ASSERT_EQ(service_->SetOption(BD_UPD_Server, url.c_str()), 0);
    ASSERT_EQ(service_->SetOption(BD_UPD_Local_Path, localText.c_str()), 0);
    ASSERT_EQ(service_->SetOption(BD_UPD_OriginalFolder, originalText.c_str()), 0);
    EXPECT_EQ(service_->Stop(), 0);
    EXPECT_EQ(service_->Download(), BD_UPD_STOPPED);
    EXPECT_TRUE(HoldsNothing(local));
    // A stop while nothing runs: the next transfer set up goes through.
    EXPECT_EQ(service_->Stop(), 0);
    // Update sets the options again after the stop, and that new set-up is what lets the transfer
    // through.
    EXPECT_EQ(Update(local, folder_.Path() / "none"), 0);
    EXPECT_TRUE(fs::exists(local / "daily.hdb"));
}

TEST_F(UpdateServiceTest, OptionsAreCheckedAndAFolderNameThatIsNotUtf8ReachesTheFileSystemUnchanged) {
    EXPECT_EQ(service_->SetOption(12345, nullptr), BD_UPD_ERROR_OPTION);
    // Zero is refused as a time-out; libcurl would take a connect time-out of 0 as its own
    // default.
    const std::int32_t zero = 0;
    EXPECT_EQ(service_->SetOption(BD_UPD_ConnectTimeout, &zero), BD_UPD_ERROR_OPTION);
    const bool yes = true;
    EXPECT_EQ(service_->SetOption(BD_UPD_UseVersionId, &yes), 0);
    EXPECT_EQ(service_->SetOption(BD_UPD_UsePatches, &yes), 0);

    Serve({{"daily.hdb", "x"}});
    // Byte 0xFF travels as the lone surrogate U+DCFF.
    const std::u16string local = u16(folder_.Path()) + u"/loc\xDCFF";
    const std::u16string original = u16(folder_.Path() / "none");
    const std::string url = server_->Url() + "/av64bit";
    ASSERT_EQ(service_->SetOption(BD_UPD_Server, url.c_str()), 0);
    ASSERT_EQ(service_->SetOption(BD_UPD_Local_Path, local.c_str()), 0);
    ASSERT_EQ(service_->SetOption(BD_UPD_OriginalFolder, original.c_str()), 0);
    // Called directly, since the helper would pass the path through u16, which cannot produce the
    // surrogate.
    ASSERT_EQ(service_->Download(), 0);
    ASSERT_EQ(service_->Install(), 0);
    // On disk the name must end in the single byte 0xFF, which is not valid UTF-8.
    EXPECT_TRUE(fs::exists(folder_.Path() / "loc\xFF" / "daily.hdb"));
}

}  // namespace
